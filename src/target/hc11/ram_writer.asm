* RAM writer: loaded at $0050 with "L" and called by the talker. Copies the
* bytes that follow it in the load area into the user's RAM. The PC writes the
* destination (bytes 1 and 2) and the count (byte 8) into the operands and the
* bytes themselves behind the code before it sends the routine, so nothing has
* to be received while it runs.
         ORG  $0050
COPY     LDX  #$0000            ; destination
         LDY  #DATA
         LDAB #$00              ; count
NEXT     LDAA 0,Y
         STAA 0,X
         INX
         INY
         DECB
         BNE  NEXT
         RTS
DATA     EQU  *                 ; the bytes to copy
