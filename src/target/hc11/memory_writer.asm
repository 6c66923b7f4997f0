* Memory writer: loaded at $0050 with "L" and called by the talker. Reads an
* address (low byte first) and a count, then stores that many bytes from the
* address upward, echoing each after storing it: RAM and the register block.
REGS     EQU  $1000
         ORG  $0050
WRITER   LDX  #REGS
         BSR  RX                ; address low
         TAB
         BSR  RX                ; address high
         XGDY
         BSR  RX                ; count
         TAB
NEXTBYTE BSR  RX
         STAA 0,Y
         STAA $2F,X             ; echo
         INY
         DECB
         BNE  NEXTBYTE
         RTS

* Receives the next byte into A.
RX       BRCLR $2E,X,#$20,RX
         LDAA $2F,X
         RTS
