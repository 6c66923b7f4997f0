* Memory reader: loaded at $0050 with "L" and called by the talker. Sends the
* bytes of one range back, so that the PC can see what a download left in the
* chip. The PC writes the first address (bytes 2 and 3) and the count (byte 5,
* 0 for 256) into the operands before it sends the routine: nothing has to be
* received, so nothing can be taken for a parameter that was not meant as one.
SCSR     EQU  $102E
SCDR     EQU  $102F
         ORG  $0050
READER   LDY  #$0000            ; first address
         LDAB #$00              ; count
NEXT     LDAA 0,Y
         STAA SCDR
WAIT     TST  SCSR              ; until the byte has gone
         BPL  WAIT
         INY
         DECB
         BNE  NEXT
         RTS
