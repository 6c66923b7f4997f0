* RAM clear: loaded at $0050 with "L"; clears the user RAM $0000-$004F and
* returns to the talker.
         ORG  $0050
CLEAR    LDX  #$004F
CLRNEXT  CLR  0,X
         DEX
         BNE  CLRNEXT
         CLR  0,X               ; and $0000
         RTS
