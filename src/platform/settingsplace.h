#pragma once

#include <QByteArray>

namespace tunelet::platform {

// The places that decide where setup.ini lives.
struct SettingsPlaces {
    QByteArray programDir;     // the program file's folder, ending in "/"
    bool installed = false;    // cmake --install put this copy in place
    QByteArray xdgConfigHome;  // $XDG_CONFIG_HOME as set, maybe empty
    QByteArray home;           // the user's home folder
};

// The user's config folder, ending in "/": $XDG_CONFIG_HOME when it is an absolute path (the
// XDG rule ignores any other), else the home folder's .config.
QByteArray userConfigDir(const SettingsPlaces& places);

// setup.ini beside the program for a copy run from its own folder (a build tree, an unpacked
// copy); in the user's config folder, under tunelet/, for an installed copy, whose folder is not
// the user's to write.
QByteArray setupIniPath(const SettingsPlaces& places);

// The places of this process: the running program, its installed marker, its environment.
SettingsPlaces currentSettingsPlaces();

// Makes setup.ini's folder for an installed copy (private to the user, as XDG asks). When that
// folder has no setup.ini yet but the program's folder has one (a copy used to run from there
// before it was installed over), it starts as a copy of that one: no setting is left behind.
// Failures are left to the first write, which reports them.
void prepareSettingsFolder(const SettingsPlaces& places);

}  // namespace tunelet::platform
