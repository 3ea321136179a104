; A stand-in for a game program (DOOM.EXE, WOLF3D.EXE, SETUP.EXE, ...): it only says that it ran.
        org     100h
        call    log_call
        mov     ax, 4C00h
        int     21h

%include "log.inc"
