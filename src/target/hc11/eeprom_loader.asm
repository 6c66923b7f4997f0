* EEPROM loader: sent through the bootloader at 1200 baud into RAM $0000-$00FF.
* Reports CONFIG; switches the EEPROM on when it is off; otherwise erases the
* EEPROM, receives the talker at 9600 baud, programs it byte by byte with a
* read-back and echoes each byte, and jumps to it after 0.4 s of silence.
REGS     EQU  $1000
FIRST    EQU  $F0               ; first EEPROM address (variables in the filler)
LAST     EQU  $F2               ; one past the last address, wrapping
DELAY    EQU  $F4               ; programming pulse length in 7-cycle passes
DATA     EQU  $F6
RETRY    EQU  $F7

         ORG  $0000
LOADER   BRA  BEGIN

* Receives one byte into A; after 0.4 s of silence (61440 passes of a 14-cycle
* loop) starts the talker.
RECEIVE  LDD  #$F000
RECWAIT  BRSET $2E,X,#$20,RECGOT
         SUBD #1
         BNE  RECWAIT
         JMP  START
RECGOT   LDAA $2F,X
         RTS

* Waits until the transmitter has sent everything.
TCWAIT   BRCLR $2E,X,#$40,TCWAIT
         RTS

* Sends A once the transmit data register is free.
SEND     BRCLR $2E,X,#$80,SEND
         STAA $2F,X
         RTS

* One programming pulse: mode B, data A, address Y, length DELAY.
PULSE    CLR  $35,X             ; BPROT: the 811E2 refuses writes otherwise
         STAB $3B,X
         STAA 0,Y
         INCB
         STAB $3B,X
         LDD  DELAY
* Waits D passes of 7 cycles, then ends the pulse.
WAIT     SUBD #1
         BNE  WAIT
         CLR  $3B,X
         RTS

BEGIN    LDS  #$00FF
         LDX  #REGS
         LDD  #3000             ; 10 ms
         STD  DELAY
         JSR  TCWAIT
         LDAA $3F,X             ; CONFIG
         JSR  SEND
         BITA #$01
         BNE  EEON
* EEON is clear: erase CONFIG and program it back with EEON set. It takes
* effect at the next reset, so say "X" and wait for it.
         LDY  #$103F
         PSHA
         LDAB #$06
         JSR  PULSE
         PULA
         ORAA #$01
         LDAB #$02
         JSR  PULSE
         LDAA #'X'
         JSR  SEND
HANG     BRA  HANG

EEON     ANDA #$F0
         CMPA #$F0
         BEQ  HIGHEE
         LDD  #$B600
         STD  FIRST
         LDD  #$B800
         BRA  SETLAST
HIGHEE   LDD  #$F800
         STD  FIRST
         LDD  #$0000
SETLAST  STD  LAST
         JSR  TCWAIT            ; CONFIG has left at 1200 baud
         LDAA #$30
         STAA $2B,X             ; 9600 baud
ERASE    LDY  FIRST             ; bulk erase until every byte reads $FF
         LDAB #$06
         JSR  PULSE
         LDY  FIRST
CHECK    LDAA 0,Y
         INCA
         BNE  ERASE
         INY
         CPY  LAST
         BNE  CHECK
         LDAA #'C'
         JSR  SEND
         LDD  #950              ; 3.3 ms
         STD  DELAY
         LDAA #3                ; one retry counter for the whole upload
         STAA RETRY
         LDY  FIRST
NEXTBYTE JSR  RECEIVE
         STAA DATA
AGAIN    LDAA DATA
         LDAB #$02
         JSR  PULSE
         LDAA 0,Y
         CMPA DATA
         BEQ  TAKEN
         DEC  RETRY
         BNE  AGAIN
TAKEN    LDAB #$02              ; one more pulse of 0.7 ms, echoing meanwhile
         STAB $3B,X
         LDAA DATA
         STAA 0,Y
         INCB
         STAB $3B,X
         JSR  SEND
         LDD  #200
         JSR  WAIT
         INY
         CPY  LAST
         BNE  NEXTBYTE
START    LDY  FIRST             ; the talker is there now
         JMP  0,Y
