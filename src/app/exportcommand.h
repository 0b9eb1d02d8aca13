#pragma once

namespace tunelet {

struct CommandLine;

// tunelet --export DIR [--format F] [--jobs N] FILE...: renders each file as it plays (the
// SoundFont in force, the loop setting of setup.ini) into DIR/<its name less its extension>.<F>,
// several at once, without a window; shows how it goes (ExportConsole). Returns the exit status:
// 0 when every file was written, 1 when any was not.
int runExport(const CommandLine& commandLine);

}  // namespace tunelet
