#pragma once

#include "platform/filedescriptor.h"

#include <QByteArray>

namespace tunelet::platform {

// A file made in the folder it is meant for, that takes its name only once it is complete and
// never over another file. Until then it has no name in the folder, or, where the file system
// cannot make a file without one, a hidden one; one dropped unfinished leaves nothing behind (a
// process killed meanwhile leaves nothing either, but for such a hidden name).
class NewFile {
  public:
    enum class Outcome {
        Done,
        Exists,  // the name is taken: nothing was replaced
        Failed,  // error() says why
    };

    // Opens the file for writing. Check valid(): it fails with EEXIST when path names anything
    // already (a dangling link too).
    explicit NewFile(const QByteArray& path);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    [[nodiscard]] bool valid() const { return file_.valid(); }
    [[nodiscard]] int fd() const { return file_.get(); }
    // The errno of the last failure.
    [[nodiscard]] int error() const { return error_; }
    // Writes what is written through to the disk and gives the file its name.
    Outcome commit();

  private:
    Outcome linkInPlace();

    QByteArray name_;
    QByteArray hiddenName_;  // empty while the file has no name
    FileDescriptor folder_;
    FileDescriptor file_;
    int error_ = 0;
    bool committed_ = false;
};

}  // namespace tunelet::platform
