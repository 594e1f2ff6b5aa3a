/*
 * Runs the installer's screens without a display. replay_run answers the colour test with 1 and
 * sends the progress screen to replay_progress. Every other menu is handed to replay_menu with the
 * response file that response_file_of gives for kRecordVariable. replay_progress reads the picture
 * list and names the first picture. It then polls the size of shared/l_pcnt on each tick and lets
 * Progress decide when to finish, which picture to name and what percentage to print.
 */
#include "gui/replay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "gui/app.h"
#include "gui/model.h"
#include "gui/picture.h"
#include "menu/replay.h"

namespace ztg {

int replay_progress(MessageSink& sink) {
    const char* list = "shared/l_xpm2";
    std::vector<std::string> pictures;
    bool close_failed = false;
    // If the list cannot be opened, the run ends with status 0 after the message. A failed close
    // is only reported, and the run goes on.
    if (!read_name_list(list, pictures, close_failed)) {
        sink.err(std::string("Error:  Unable to open ") + list + "\n");
        return 0;
    }
    if (close_failed) sink.err(std::string("Error:  Unable to close ") + list + ".\n");

    // A picture that cannot be read ends the run as it ends the screen.
    auto show = [&sink](const std::string& name) -> std::optional<int> {
        std::vector<std::string> lines;
        bool failed_close = false;
        // Each result maps to a status: 0 when the picture cannot be opened, 255 when memory runs
        // out, and nullopt when the caller should keep going.
        switch (pic::read_lines(name.c_str(), lines, failed_close)) {
            case pic::ReadResult::kCannotOpen:
                sink.err("Error:  Unable to open " + name + "\n");
                return 0;
            case pic::ReadResult::kNoMemory:
                return 255;
            case pic::ReadResult::kOk:
                break;
        }
        if (failed_close) sink.err("Error:  Unable to close " + name + ".\n");
        sink.err("Picture: " + name + "\n");
        return std::nullopt;
    };
    if (!pictures.empty())
        if (std::optional<int> end = show(pictures.front())) return *end;

    Progress progress(static_cast<int>(pictures.size()));
    long size = 0;
    // Starting at -1 makes the first tick's percentage print, as long as that percentage is not
    // itself -1.
    long shown = -1;
    for (bool first = true;; first = false) {
        struct stat st;
        // When stat fails, the size from the previous tick is kept, or 0 before any success.
        if (::stat("shared/l_pcnt", &st) == 0) size = static_cast<long>(st.st_size);
        const Progress::Tick t = progress.tick(size);
        if (t.finished) return 0;
        // t.show is a 1-based picture number, and 0 means no picture this tick. For example, show
        // 2 names pictures[1].
        if (t.show > 0)
            if (std::optional<int> end = show(pictures[static_cast<std::size_t>(t.show - 1)]))
                return *end;
        if (t.percent != shown) {
            sink.err(percent_text(t.percent) + "\n");
            shown = t.percent;
        }
        // The screen's timer: 100 milliseconds after the first tick, then
        // two seconds.
        ::usleep(first ? 100 * 1000 : 2000 * 1000);
    }
}

int replay_run(const char* menu, const char* replay) {
    StdSink sink;
    const MenuName name{menu};
    // The colour test returns before the try, so it never reaches the engine.
    if (name.is_colour_test()) return 1;
    // Running out of memory anywhere in the progress screen or the menu replay gives status 255,
    // the same status as a picture that ran out of memory.
    try {
        if (name.is_progress()) return replay_progress(sink);
        MenuEngine eng(sink);
        eng.set_menu_name(menu);
        EngineStop stop;
        const int status = replay_menu(eng, Installer::Graphical, replay,
                                       response_file_of(kRecordVariable), &stop);
        // Any pause the replay asks for happens before the status is returned.
        if (stop.pause_seconds) ::sleep(stop.pause_seconds);
        return status;
    } catch (const std::bad_alloc&) {
        return 255;
    }
}

}  // namespace ztg
