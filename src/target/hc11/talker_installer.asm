* Talker installer: the EEPROM writer with another ending, loaded at $0050 with
* "L" by the talker it replaces. Writes the new talker over the first page of the
* EEPROM like the writer (address low byte first, count, bytes, each sent back as
* the cell now holds it), then starts it at the page's first byte instead of
* returning into the page it has just rewritten. Must end by $00A6.
REGS     EQU  $1000
         ORG  $0050
INSTALL  LDX  #REGS
         CLR  $35,X             ; BPROT: the 811E2 refuses writes otherwise
         BSR  RX                ; address low
         TAB
         BSR  RX                ; address high
         XGDY
         BSR  RX                ; count
         TAB
NEXTBYTE PSHB
         BSR  TXRX              ; echo of the count or of the byte before
         CMPA 0,Y
         BEQ  SAME
         LDAB 0,Y
         INCB
         BEQ  PROGRAM           ; an erased cell needs no erase
         LDAB #$16              ; byte erase
         BSR  PULSE
PROGRAM  LDAB #$02
         BSR  PULSE
SAME     LDAA 0,Y
         INY
         PULB
         DECB
         BNE  NEXTBYTE
         STAA $2F,X             ; the last read-back
         PULA                   ; the page, from the talker's return address
         CLRB
         XGDX
         JMP  0,X               ; the new talker's start

* Sends A, then receives the next byte into A.
TXRX     STAA $2F,X
RX       BRCLR $2E,X,#$20,RX
         LDAA $2F,X
         RTS

* One programming pulse of 10 ms: mode B, data A, address Y. The time comes
* from output compare 4: its high byte is the timer's high byte plus $4E.
PULSE    STAB $3B,X
         STAA 0,Y
         INCB
         STAB $3B,X
         LDAB $0E,X
         ADDB #$4E
         STAB $1C,X
         LDAB #$10
         STAB $23,X
PULSEW   BRCLR $23,X,#$10,PULSEW
         CLR  $3B,X
         RTS
