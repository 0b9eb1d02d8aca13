#include "app/exportcommand.h"

#include "app/commandline.h"
#include "app/exportconsole.h"
#include "engine/exportrun.h"
#include "engine/soundfontfile.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/settingsplace.h"
#include "platform/strtoint.h"
#include "platform/text.h"
#include "windows/main/setupkeys.h"

#include <QCoreApplication>
#include <QHash>

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace tunelet {

namespace {
constexpr std::chrono::milliseconds kRedraw{200};
constexpr int kDefaultColumns = 80;

// A file's name less its extension: "song.mid" -> "song"; a name with no dot but at its start
// (".song") is kept whole.
QByteArray stemOf(const QByteArray& path) {
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    return dot > 0 ? name.left(dot) : name;
}

int terminalColumns() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return kDefaultColumns;
}

// The files that take longest first, so that the last to end do not keep one thread busy while
// the others idle: MIDI files (slow to render) before the rest, the larger before the smaller.
std::vector<std::size_t> longestFirst(const QList<QByteArray>& files) {
    std::vector<std::pair<std::pair<bool, std::uintmax_t>, std::size_t>> keyed;
    for (qsizetype i = 0; i < files.size(); ++i) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(files[i].toStdString(), error);
        const QByteArray name = files[i].toLower();
        const bool midi = name.endsWith(".mid") || name.endsWith(".midi") ||
                          name.endsWith(".kar") || name.endsWith(".rmi");
        keyed.push_back({{midi, error ? 0 : size}, static_cast<std::size_t>(i)});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::size_t> order;
    order.reserve(keyed.size());
    for (const auto& entry : keyed) {
        order.push_back(entry.second);
    }
    return order;
}

}  // namespace

int runExport(const CommandLine& commandLine) {
    platform::IniFile ini(platform::setupIniPath(platform::currentSettingsPlaces()));
    const auto read = [&ini](const char* key) {
        return ini.ReadString(setupkeys::kSection, key, QByteArray());
    };
    media::ExportRun::Options options;
    options.soundFont = media::soundFontInForce(
        commandLine.soundFont, qgetenv(media::kSoundFontVariable), read(setupkeys::kSoundFont));
    options.loops = platform::StrToIntDef(read(setupkeys::kLoops), 0);
    options.threads = commandLine.jobs > 0
                          ? commandLine.jobs
                          : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                       CommandLine::kMaxJobs);

    // The folder is made when it is not there; when it cannot be, each file says why.
    QString folderProblem;
    std::error_code error;
    std::filesystem::create_directories(commandLine.exportDir.toStdString(), error);
    if (error) {
        folderProblem =
            QCoreApplication::translate("tunelet::ExportCommand", "フォルダー %1 を作れません: %2")
                .arg(platform::decodeName(commandLine.exportDir),
                     QString::fromLocal8Bit(error.message()));
    }

    const QByteArray folder =
        commandLine.exportDir.endsWith('/') ? commandLine.exportDir : commandLine.exportDir + '/';
    const QByteArray extension = '.' + media::extensionOf(commandLine.format);
    std::vector<ExportConsole::Entry> entries;
    std::vector<media::ExportJob> jobs;
    std::vector<std::size_t> jobOf;  // each file's job, or npos
    std::vector<media::ExportRun::Status> refused;
    QHash<QByteArray, QString> targets;  // the files given before, by their targets
    for (const QByteArray& file : commandLine.files) {
        const QByteArray target = folder + stemOf(file) + extension;
        entries.push_back({platform::decodeName(file), platform::decodeName(target)});
        media::ExportRun::Status status;
        status.state = media::ExportRun::State::Failed;
        if (!folderProblem.isEmpty()) {
            status.error = folderProblem;
        } else if (const auto before = targets.constFind(target); before != targets.constEnd()) {
            status.error =
                QCoreApplication::translate("tunelet::ExportCommand",
                                            "%1 には前に挙げた %2 を書き出すため、書き出しません")
                    .arg(entries.back().target, *before);
        } else {
            targets.insert(target, entries.back().source);
            jobOf.push_back(jobs.size());
            refused.emplace_back();
            jobs.push_back({file, target, commandLine.format});
            continue;
        }
        jobOf.push_back(std::string::npos);
        refused.push_back(status);
    }
    // Run in the order that ends soonest; told as each ends.
    std::vector<media::ExportJob> ordered;
    std::vector<std::size_t> place(jobs.size());
    QList<QByteArray> sources;
    for (const media::ExportJob& job : jobs) {
        sources << job.source;
    }
    for (const std::size_t job : longestFirst(sources)) {
        place[job] = ordered.size();
        ordered.push_back(jobs[job]);
    }
    for (std::size_t& job : jobOf) {
        if (job != std::string::npos) {
            job = place[job];
        }
    }

    ExportConsole console(std::move(entries), ::isatty(STDOUT_FILENO) == 1, terminalColumns());
    media::ExportRun run(std::move(ordered), options);
    const auto statuses = [&] {
        std::vector<media::ExportRun::Status> now = refused;
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (jobOf[i] != std::string::npos) {
                now[i] = run.status(jobOf[i]);
            }
        }
        return now;
    };
    while (!run.waitFinished(kRedraw)) {
        console.show(statuses());
    }
    const std::vector<media::ExportRun::Status> last = statuses();
    console.show(last);
    const bool allWritten = std::all_of(last.begin(), last.end(), [](const auto& status) {
        return status.state == media::ExportRun::State::Written;
    });
    return allWritten ? 0 : 1;
}

}  // namespace tunelet
