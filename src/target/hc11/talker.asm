* Talker: lives in the first page of the EEPROM ($B600 or $F800) and serves the
* PC's one-letter commands at 9600 baud. It must run unchanged at either address,
* so it uses only relative branches into itself and finds its own page from a
* return address on its stack.
*
* Version 2 keeps "Q", "I", "B", "D" and "L" as they were and adds:
*   "V"            -> "V", 2: the version; the first talker ignores the letter.
*   "M", lo, hi    -> 64 bytes from hi:lo, which becomes the dump address.
*   "I", $80+n, …  -> as "I", but the reply is the letter, the seven frame bytes
*                     and the user's SP (high, low), without the dump.
* and, at STOPOUT, the way back from a program started at full speed: the stop
* routine (loaded with "L") sends the stopped PC, the frame and the SP.
BAUD     EQU  $102B
SCCR1    EQU  $102C
SCCR2    EQU  $102D
SCSR     EQU  $102E
SCDR     EQU  $102F
CONFIG   EQU  $103F
LOADAREA EQU  $50               ; routines sent with "L" run here
COUNT    EQU  $9D               ; the last "I" count byte as received
DUMPADR  EQU  $9E               ; address of the 64-byte memory reply
EXECBUF  EQU  $A0               ; the instruction, then two jumps back
FRAMETOP EQU  $BD               ; register frame after a restart, below $C4

         ORG  $B600
START    LDD  #$000C            ; SCCR1 = 0, SCCR2 = $0C: no interrupts
         STD  SCCR1
         LDAA #$30              ; 9600 baud at an E clock of 2 MHz
         STAA BAUD
RESTART  SEI
         LDS  #FRAMETOP
         TPA                    ; frame: the CCR, then whatever RAM holds
         PSHA
MAIN     LDAA SCSR              ; wait for a command byte, for ever
         BITA #$20
         BEQ  MAIN
         LDAA SCDR
         CMPA #'I'
         BEQ  CMDI
         CMPA #'B'
         BEQ  CMDB
         CMPA #'D'
         BEQ  CMDD
         CMPA #'L'
         BEQ  CMDL
         CMPA #'M'
         BEQ  CMDM
         CMPA #'V'
         BEQ  CMDV
         CMPA #'Q'
         BNE  MAIN
         LDAA #'S'              ; probe: "S", CONFIG, then a fresh frame
         BSR  TX
         LDAA CONFIG
         BSR  TX
TORESTRT BRA  RESTART
CMDI     BSR  RXT               ; execute: the count's low four bits
         STAA COUNT
         ANDA #$0F
         LDX  #EXECBUF
         BSR  RXN
         BSR  HERE              ; A = this page, from the return address
HERE     PULA
         PULB
         LDAB #$C6              ; JMP page:$C6, the "N" entry
         STD  1,X
         LDAB #$BB              ; JMP page:$BB, the "B" entry
         STD  4,X
         LDAA #$7E
         STAA 0,X
         STAA 3,X
         PULA                   ; the user's registers from the frame
         TAP
         PULA
         PULB
         PULX
         PULY
         JMP  EXECBUF
CMDL     BSR  RXT               ; load and call: count, bytes to $0050
         LDX  #LOADAREA
         BSR  RXN
         JSR  LOADAREA
TOMAIN   BRA  MAIN
CMDV     LDX  #$5603            ; "V", 2 (SENDSP sends X - 1)
         BRA  SENDSP
CMDB     BSR  RXT               ; RAM dump from page zero
         TAB
         CLRA
         BRA  SETDUMP
CMDM     BSR  RXT               ; dump from any address, low byte first
         TAB
         BSR  RXT
         BRA  SETDUMP
CMDD     BSR  RXT               ; register block dump; the argument is ignored
         LDD  #$1000
SETDUMP  STD  DUMPADR
         BRA  DUMP

* Sends A, then waits until the transmit data register is empty.
TX       STAA SCDR
TXWAIT   TST  SCSR
         BPL  TXWAIT
         RTS

* Receives one byte into A; about 0.5 s of silence (65535 passes of a 15-cycle
* loop) abandons the command and restarts.
RXT      PSHX
         LDX  #$FFFF
RXTWAIT  LDAA SCSR
         BITA #$20
         BNE  RXTGOT
         DEX
         BNE  RXTWAIT
         BRA  TORESTRT
RXTGOT   LDAA SCDR
         PULX
         RTS

* Receives A bytes into X upward, echoing each after storing it.
RXN      TAB
         BEQ  RXNDONE
RXNNEXT  BSR  RXT
         STAA 0,X
         BSR  TX
         INX
         DECB
         BNE  RXNNEXT
RXNDONE  RTS

* The two ways back from an executed instruction; a taken branch with offset +3
* skips the first jump and lands on the second. Both rebuild the frame.
         ORG  $B6BB
TAKEN    PSHY
         PSHX
         PSHB
         PSHA
         TPA
         PSHA
         LDAA #'B'
         BRA  REPLY
NEXT     PSHY
         PSHX
         PSHB
         PSHA
         TPA
         PSHA
         LDAA #'N'
REPLY    SEI
         BSR  TX                ; letter, seven frame bytes, then the dump or the SP
         TSX
         LDAB #7
         BSR  SENDN
         LDAA COUNT
         BPL  DUMP
SENDSP   DEX                    ; X is one past the frame: the user's SP + 1
         XGDX
         BSR  TX
         TBA
         BSR  TX
         BRA  TOMAIN
DUMP     LDX  DUMPADR
         LDAB #64
         BSR  SENDN
         BRA  TOMAIN

* The stop routine jumps here with the stopped PC below the frame: it sends the
* PC, the frame and the SP, and the talker carries on with the frame on its stack.
         ORG  $B6EC
STOPOUT  TSX
         LDAB #9
         BSR  SENDN
         INS
         INS
         BRA  SENDSP

* Sends B bytes from X upward.
SENDN    LDAA 0,X
         BSR  TX
         INX
         DECB
         BNE  SENDN
         RTS
