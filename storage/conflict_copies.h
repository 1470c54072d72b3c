#pragma once

#include <QString>
#include <QStringList>

// The copies that sync tools leave beside a file when two computers changed it between two
// syncs, and the versions this program keeps aside when one arrives during a save:
//   task_history.sync-conflict-20261215-184500-ABCDEF1.json         (Syncthing)
//   task_history (conflicted copy 2026-12-15 184500).json           (Nextcloud, ownCloud;
//   task_history (conflicted copy alice 2026-12-15 184500).json      some with the user's name)
//   task_history_conflict-20261215-184500.json                      (older ownCloud clients)
//   task_history (Alice's conflicted copy 2026-12-15).json          (Dropbox, also with " (1)")
//   todo_data.json.changed-elsewhere-20261215-184500                (this program, also "-2")
// The patterns are strict: a file the user named much like these is never taken for one.

// Whether `name` is such a copy of a file named `file_name`.
bool is_conflict_copy_name(const QString& name, const QString& file_name);

// The copies of the file at `path` (behind links: in the folder of the file a link leads to),
// by full path in name order. Only regular files count: a link is never a copy. Then any copy
// a merge cut short left under this program's private name (see take_aside in file_io.h),
// whatever stands there: only this program puts anything there.
QStringList conflict_copies_of(const QString& path);
