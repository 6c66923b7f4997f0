* Talker: lives in the first page of the EEPROM ($B600 or $F800) and serves the
* PC's one-letter commands at 9600 baud. It must run unchanged at either address,
* so it uses only relative branches into itself and finds its own page from a
* return address on its stack.
BAUD     EQU  $102B
SCCR1    EQU  $102C
SCCR2    EQU  $102D
SCSR     EQU  $102E
SCDR     EQU  $102F
CONFIG   EQU  $103F
LOADAREA EQU  $50               ; routines sent with "L" run here
DUMPADR  EQU  $9E               ; address of the 64-byte memory reply
EXECBUF  EQU  $A0               ; the instruction, then two jumps back
FRAMETOP EQU  $C2               ; register frame after a restart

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
         CMPA #'Q'
         BNE  MAIN
         LDAA #'S'              ; probe: "S", CONFIG, then a fresh frame
         BSR  TX
         LDAA CONFIG
         BSR  TX
TORESTRT BRA  RESTART
CMDI     BSR  RXT               ; execute: the count's low four bits
         ANDA #$0F
         LDX  #EXECBUF
         BSR  RXN
         BSR  HERE              ; A = this page, from the return address
HERE     PULA
         PULB
         LDAB #$84              ; JMP page:$84, the "N" entry
         STD  1,X
         LDAB #$79              ; JMP page:$79, the "B" entry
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
CMDB     BSR  RXT               ; RAM dump from page zero
         TAB
         CLRA
         BRA  SETDUMP
CMDD     BSR  RXT               ; register block dump; the argument is ignored
         LDD  #$1000
SETDUMP  STD  DUMPADR
         BRA  DUMP

* The two ways back from an executed instruction; a taken branch with offset +3
* skips the first jump and lands on the second. Both rebuild the frame.
         ORG  $B679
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
         BSR  TX                ; letter, seven frame bytes, the dump
         TSX
         LDAB #7
         BSR  SENDN
DUMP     LDX  DUMPADR
         LDAB #64
         BSR  SENDN
         BRA  TOMAIN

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

* Sends A, then waits until the transmit data register is empty.
TX       STAA SCDR
TXWAIT   TST  SCSR
         BPL  TXWAIT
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

* Sends B bytes from X upward.
SENDN    LDAA 0,X
         BSR  TX
         INX
         DECB
         BNE  SENDN
         RTS
