; A stand-in for a game program (DOOM.EXE, WOLF3D.EXE, SETUP.EXE, ...): it only says that it ran,
; and when started as GAME @FILE, as DOOM and HERETIC can be, also what the response file says.
        org     100h
        call    log_call
        call    log_response
        mov     ax, 4C00h
        int     21h

; Appends RESPONSE|contents of the file named after the @ to C:\LOG.TXT.
log_response:
        mov     si, 81h
.blank: cmp     byte [si], ' '
        jne     .at
        inc     si
        jmp     .blank
.at:    cmp     byte [si], '@'
        jne     .done
        inc     si
        mov     dx, si
.name:  cmp     byte [si], ' '
        jbe     .named
        inc     si
        jmp     .name
.named: mov     byte [si], 0
        mov     ax, 3D00h               ; open the response file for reading
        int     21h
        jc      .done
        mov     bx, ax
        mov     dx, response
        mov     cx, response_size
        mov     ah, 3Fh
        int     21h
        jc      .close
        mov     [response_length], ax
.close: mov     ah, 3Eh
        int     21h
        mov     dx, log_name
        mov     ax, 3D01h
        int     21h
        jc      .done
        mov     [log_handle], ax
        mov     bx, ax
        xor     cx, cx
        xor     dx, dx
        mov     ax, 4202h               ; to the end
        int     21h
        mov     dx, response_tag
        mov     cx, response_tag_length
        call    write_log
        mov     dx, response
        mov     cx, [response_length]
        call    write_log
        mov     bx, [log_handle]
        mov     ah, 3Eh
        int     21h
.done:  ret

%include "log.inc"

response_tag        db 'RESPONSE|'
response_tag_length equ $ - response_tag
response_length     dw 0
response_size       equ 1024
response            times response_size db 0
