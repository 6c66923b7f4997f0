* Go routine: loaded at $0050 with "L", which calls it, and resident while the user's
* program runs at full speed. It points the SWI and SCI pseudo-vectors at its stop
* handler and turns the SCI receive interrupt on; then it waits until the free-running
* timer has just passed $0000, drops a byte the PC sent meanwhile, clears TOF, notes
* TCNT and starts the program with RTI: the PC has written the user's registers above
* the talker's return address as an interrupt's stack frame (CCR, B, A, X, Y, then the
* start address), so they all take effect at once. A run shorter than one timer period
* thus never sees TOF. A breakpoint's SWI, the program's own SWI, or a byte from the PC
* while the program leaves interrupts unmasked, enters the stop handler: it notes TCNT
* and TFLG2, turns the CPU's stacked registers into the talker's frame with the stopped
* PC below it and jumps to the talker's STOPOUT, whose page the PC writes into the JMP
* before loading. The start code is dead once the program runs: the three notes lie
* over it. Must end by $00A6: while the program runs, the talker's count byte and
* execute buffer are not in use.
REGS     EQU  $1000
TCNT     EQU  $100E
TFLG2    EQU  $1025
SCCR2    EQU  $102D
SCSR     EQU  $102E
SCDR     EQU  $102F
SCIVEC   EQU  $C4               ; SCI pseudo-vector (3-byte JMP slot)
SWIVEC   EQU  $F4               ; SWI pseudo-vector
STOPOUT  EQU  $00EC             ; the talker's stop entry
TSTART   EQU  $50               ; TCNT at the start (over LDD #$7E00)
TSTOP    EQU  $52               ; TCNT at the stop
FSTOP    EQU  $54               ; TFLG2 at the stop
         ORG  $0050
GOSETUP  LDD  #$7E00            ; JMP $00xx in both slots
         STD  SWIVEC
         STD  SCIVEC
         LDAA #STOP
         STAA SWIVEC+2
         STAA SCIVEC+2
         LDX  #REGS
         LDAA #$2C              ; transmitter, receiver and receive interrupt
         STAA SCCR2-REGS,X
TWAIT    LDAA TCNT-REGS,X       ; until TCNT is below $0100, just past $0000
         BNE  TWAIT
         LDAA SCSR-REGS,X       ; a stop request sent before the start is dropped
         LDAA SCDR-REGS,X
         LDAA #$80              ; TOF off: the next wrap sets it
         STAA TFLG2-REGS,X
         LDD  TCNT-REGS,X
         STD  TSTART
         INS                    ; the talker's return address
         INS
         RTI                    ; the user's registers and the start address

* Stacked from X up: CCR, B, A, X high, X low, Y high, Y low, PC high, PC low.
* Rearranged in place: PC high, PC low, CCR, A, B, X high, X low, Y high, Y low.
STOP     LDD  TCNT
         STD  TSTOP
         LDAA TFLG2
         STAA FSTOP
         TSX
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
