// Files as the stores use them: type query, folders, delete, rename, reading a text file line
// by line, atomic whole-file rewrites with CR LF lines, and the program's own folder.
//
// Provides: byte-exact line reading (a line ends at LF, a NUL byte or the end of the file; every
// CR inside a line is dropped), and rewrites that create name.tmp exclusively, check every write
// and the close, fsync and rename over the old file, so a failure leaves the old file whole and
// returns false. A rewrite never follows a symbolic link, at name.tmp or at the target: either
// makes it fail with nothing changed. Text variants convert one byte per character ("?" above 255).
// Leaves out: appending, locking between processes, file watching.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/text.h"

namespace tarvolis {

enum FileKind : int { kFileNone = 0, kFileRegular = 1, kFileFolder = 2 };

// 0 nothing (or unreadable), 1 a regular file, 2 a folder. Symbolic links are followed.
int FileType(const std::string& path);
// Creates one folder (mode 0755); true when it exists afterwards as a folder.
bool CreateFolder(const std::string& path);
// Deletes a file; true when it is gone afterwards.
bool DeleteFile(const std::string& path);
// Renames (replacing the target); false on failure.
bool RenameFile(const std::string& from, const std::string& to);

// All lines of a file as bytes; nullopt when it cannot be opened or read.
std::optional<std::vector<std::string>> ReadLines(const std::string& path);
std::optional<std::vector<Text>> ReadTextLines(const std::string& path);
// The whole file as bytes; nullopt when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);

// Rewrites the whole file atomically; each line is written followed by CR LF.
bool RewriteLines(const std::string& path, const std::vector<std::string>& lines);
bool RewriteTextLines(const std::string& path, const std::vector<Text>& lines);
// Rewrites the whole file atomically with exactly these bytes.
bool RewriteFileBytes(const std::string& path, const std::string& bytes);

// The folder of the running executable (from /proc/self/exe), without a trailing "/".
std::string AppDir();
// Makes AppDir the working directory; false on failure.
bool ChangeToAppDir();

}  // namespace tarvolis
