@ECHO OFF
REM Asks zeph-run for the loader again, and leaves DOS.
COPY ZEPH.BAT ZEPHRUN.TAG
EXIT
