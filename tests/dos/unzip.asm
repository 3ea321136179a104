; A stand-in for the unpacking program: UNZIP ARCHIVE MEMBER [FOLDER] logs the call and creates
; MEMBER in FOLDER (or in the current directory), holding the line "MEMBER FROM ARCHIVE". The archive must
; be there (NAME. and NAME stand for NAME.ZIP); otherwise it says so and ends with status 1.
        org     100h
        call    log_call

        mov     si, 81h
        call    next_word               ; archive
        mov     [archive_at], di
        mov     [archive_len], cx
        call    next_word               ; member
        mov     [member_at], di
        mov     [member_len], cx
        call    next_word               ; folder, may be missing
        push    di
        push    cx
        call    check_archive
        pop     cx
        pop     di

        ; path = folder "\" member, or member alone
        mov     bx, path
        jcxz    .member
        push    si
        mov     si, di
.copy_folder:
        lodsb
        mov     [bx], al
        inc     bx
        loop    .copy_folder
        pop     si
        cmp     byte [bx-1], '\'
        je      .member
        mov     byte [bx], '\'
        inc     bx
.member:
        mov     si, [member_at]
        mov     cx, [member_len]
        jcxz    .done
.copy_member:
        lodsb
        mov     [bx], al
        inc     bx
        loop    .copy_member
        mov     byte [bx], 0

        mov     dx, path
        xor     cx, cx
        mov     ah, 3Ch
        int     21h
        jc      .done
        mov     bx, ax
        mov     dx, [member_at]
        mov     cx, [member_len]
        mov     ah, 40h
        int     21h
        mov     dx, from_text
        mov     cx, 6
        mov     ah, 40h
        int     21h
        mov     dx, [archive_at]
        mov     cx, [archive_len]
        mov     ah, 40h
        int     21h
        mov     dx, line_end
        mov     cx, 2
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
.done:  mov     ax, 4C00h
        int     21h

; the archive named by the first word must open: ZIP goes after a final dot, .ZIP after a last
; name without a dot
check_archive:
        push    si
        mov     si, [archive_at]
        mov     cx, [archive_len]
        mov     di, archive_path
        xor     bl, bl                  ; a dot seen in the last name
.copy:  lodsb
        stosb
        cmp     al, '\'
        jne     .not_folder
        xor     bl, bl
.not_folder:
        cmp     al, '.'
        jne     .next
        mov     bl, 1
.next:  loop    .copy
        cmp     byte [di-1], '.'
        je      .zip
        or      bl, bl
        jnz     .open
        mov     byte [di], '.'
        inc     di
.zip:   mov     word [di], 'ZI'
        mov     byte [di+2], 'P'
        add     di, 3
.open:  mov     byte [di], 0
        mov     dx, archive_path
        mov     ax, 3D00h
        int     21h
        jc      .missing
        mov     bx, ax
        mov     ah, 3Eh
        int     21h
        pop     si
        ret
.missing:
        mov     dx, missing_text
        mov     cx, missing_len
        mov     bx, 1
        mov     ah, 40h
        int     21h
        mov     ax, 4C01h
        int     21h

missing_text    db 'UNZIP: the archive is not there', 13, 10
missing_len     equ $ - missing_text
archive_path    times 140 db 0

; from SI in the command tail: DI = start of the next word, CX = its length (0 at the end)
next_word:
        xor     cx, cx
.blank: cmp     byte [si], ' '
        jne     .start
        inc     si
        jmp     .blank
.start: mov     di, si
.letter:
        mov     al, [si]
        cmp     al, ' '
        je      .end
        cmp     al, 13
        je      .end
        inc     si
        inc     cx
        jmp     .letter
.end:   ret

archive_at      dw 0
archive_len     dw 0
member_at       dw 0
member_len      dw 0
from_text       db ' FROM '
line_end        db 13, 10
path            times 140 db 0

%include "log.inc"
