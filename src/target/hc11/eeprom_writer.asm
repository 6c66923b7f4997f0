* EEPROM writer: loaded at $0050 with "L" and called by the talker. Reads the
* address (low byte first) and a count, echoes the count, then for every byte
* erases and programs the cell where it differs and sends back what the cell
* now holds. A line silent for about 0.4 s while it waits for a byte ends it:
* the PC has given up, and whatever comes later is a command for the talker,
* not data for the EEPROM. Must end by $00A6.
REGS     EQU  $1000
         ORG  $0050
WRITER   FCB  $9F,TIMEOUT+1     ; STS TIMEOUT+1 (direct): the way back on a time-out
         LDX  #REGS
         CLR  $35,X             ; BPROT: the 811E2 refuses writes otherwise
         BSR  RX                ; address low
         PSHA
         BSR  RX                ; address high
         PULB
         XGDY
         BSR  RX                ; count
         TAB
NEXTBYTE PSHB
         BSR  TXRX              ; echo of the count or of the byte before
         CMPA 0,Y
         BEQ  SAME
         LDAB #$16              ; byte erase, then program
         BSR  PULSE
         LDAB #$02
         BSR  PULSE
SAME     LDAA 0,Y
         INY
         PULB
         DECB
         BNE  NEXTBYTE
         STAA $2F,X             ; the last read-back
         RTS

* Sends A, then receives the next byte into A. Waits 256 x 256 passes of a
* 12-cycle loop (about 0.39 s at 2 MHz) before it gives up.
TXRX     STAA $2F,X
RX       CLRA
         CLRB
RXWAIT   BRSET $2E,X,#$20,RXGOT
         DECB
         BNE  RXWAIT
         DECA
         BNE  RXWAIT
TIMEOUT  LDS  #$0000            ; the stack as the talker called the writer
         RTS
RXGOT    LDAA $2F,X
         RTS

* One programming pulse of 10 ms (3334 passes of a 6-cycle loop at 2 MHz):
* mode B, data A, address Y.
PULSE    STAB $3B,X
         STAA 0,Y
         INCB
         STAB $3B,X
         PSHX
         LDX  #3334
PULSEW   DEX
         BNE  PULSEW
         PULX
         CLR  $3B,X
         RTS
