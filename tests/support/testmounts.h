#pragma once

#include <QByteArray>
#include <QString>

namespace tunelet::testing {

// Mounts made by a test under one folder and taken down together, even when the test
// fails: the folder is first bound onto itself and made private, so that nothing propagates
// elsewhere and one lazy unmount removes every mount below it. Needs root; available() says why
// not otherwise, for the test to skip.
class TestMounts {
  public:
    explicit TestMounts(const QByteArray& folder);
    ~TestMounts();
    TestMounts(const TestMounts&) = delete;
    TestMounts& operator=(const TestMounts&) = delete;

    [[nodiscard]] bool available() const { return mounted_; }
    [[nodiscard]] const QString& whyNot() const { return whyNot_; }

    // Binds source onto target (a folder inside the first one); recursive also takes the mounts
    // below source along.
    [[nodiscard]] bool bind(const QByteArray& source, const QByteArray& target,
                            bool recursive = false);
    // Mounts an empty tmpfs on target (a folder inside the first one): a volume of its own, quick
    // to fill with many folders and gone at once with the rest.
    [[nodiscard]] bool tmpfs(const QByteArray& target);
    // Mounts a volume the drive box lists on target (a folder inside the first one), as a disk
    // plugged in: an overlay of empty folders on a tmpfs of its own, since a RAM disk alone is
    // no drive.
    [[nodiscard]] bool disk(const QByteArray& target);
    // Takes the mount on target away, as a disk unplugged.
    [[nodiscard]] bool unmount(const QByteArray& target);

  private:
    QByteArray folder_;
    bool mounted_ = false;
    QString whyNot_;
};

}  // namespace tunelet::testing
