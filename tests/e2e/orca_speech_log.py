# Loaded by Orca from its preferences folder as orca-customizations.py (orca_kelvoth.sh puts it
# there): every utterance Orca speaks goes to the file $KELVOTH_SPEECH_LOG as well, one line
# each, written at once, so that the test can wait for what a user hears.
#
# Orca 43 (Debian 12) and 48 (Debian 13) both hand each utterance to orca.speech._speak,
# whether or not a speech server takes it; their logs of it differ from one to the other.
import os

import orca.speech

_path = os.environ.get("KELVOTH_SPEECH_LOG")
_log = open(_path, "a", buffering=1, encoding="utf-8") if _path else None
_speak = orca.speech._speak


def _speak_and_log(text, *args, **kwargs):
    if _log and isinstance(text, str):
        _log.write(text.replace("\n", " ") + "\n")
    return _speak(text, *args, **kwargs)


orca.speech._speak = _speak_and_log
