#pragma once

class QString;

// What the system may still hold in memory, written to the disk: a new name
// (a rename, a second name) or a removal lasts through a power cut only once
// its folder is synced, and a file's bytes once the file is.
namespace DiskSync {

// Writes the entries of the folder that `fileName` lies in (names given and
// removed) to the disk. False, with the system's reason in `error`, when it
// could not.
bool syncFolder(const QString &fileName, QString *error = nullptr);

// Writes the bytes of `fileName` to the disk. False when it could not.
bool syncFile(const QString &fileName);

} // namespace DiskSync
