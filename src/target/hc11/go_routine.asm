* Go routine: loaded at $0050 with "L" before the user's program starts at full
* speed, and resident while it runs. Called by the talker, it points the SWI and
* SCI pseudo-vectors at its stop handler, turns the SCI receive interrupt on and
* returns; the PC then starts the program with "I" and a JMP. A breakpoint's SWI,
* the program's own SWI, or a byte from the PC while the program leaves interrupts
* unmasked, enters the handler: it turns the CPU's stacked registers into the
* talker's frame with the stopped PC below it and jumps to the talker's STOPOUT.
* Must end below $009D, the talker's count byte.
SCCR2    EQU  $102D
SCIVEC   EQU  $C4               ; SCI pseudo-vector (3-byte JMP slot)
SWIVEC   EQU  $F4               ; SWI pseudo-vector
STOPOUT  EQU  $00EC             ; the talker's stop entry; its page is set below
         ORG  $0050
GOSETUP  TSX
         LDAA 0,X               ; the talker's page, from the return address
         STAA BACK+1
         LDD  #$7E00            ; JMP $00xx in both slots
         STD  SWIVEC
         STD  SCIVEC
         LDAA #STOP
         STAA SWIVEC+2
         STAA SCIVEC+2
         LDAA #$2C              ; transmitter, receiver and receive interrupt
         STAA SCCR2
         RTS

* Stacked from X up: CCR, B, A, X high, X low, Y high, Y low, PC high, PC low.
* Rearranged in place: PC high, PC low, CCR, A, B, X high, X low, Y high, Y low.
STOP     TSX
         LDY  7,X
         LDD  5,X
         STD  7,X
         LDD  3,X
         STD  5,X
         LDD  1,X               ; A = the user's B, B = the user's A
         STAB 3,X
         STAA 4,X
         LDAA 0,X
         STAA 2,X
         STY  0,X
         LDAA #$0C              ; the receive interrupt off again
         STAA SCCR2
BACK     JMP  STOPOUT
