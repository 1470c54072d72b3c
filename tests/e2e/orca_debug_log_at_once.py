# Loaded by Orca from its preferences folder as orca-customizations.py (orca_kelvoth.sh puts it
# there). Orca writes its debug log (--debug-file), with a "SPEECH OUTPUT:" line for every
# utterance, through a buffer that it empties only now and then; written a line at a time, the
# log tells the test at once what a user has just heard. Orca 43 (Debian 12) and 48 (Debian
# 13) both open the log before they load this.
import orca.debug

if orca.debug.debugFile is not None:
    orca.debug.debugFile.reconfigure(line_buffering=True)
