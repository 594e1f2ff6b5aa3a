// Unattended installs: the answer of a menu recorded into a response file
// (ZTRECORD) and a menu answered from one without a screen (ZTREPLAY).
// Both installers run the same code here; the format of the file is in
// menu/response.h.
//
// Recording: when a menu ends with OK, its answer as it then stands is
// written into the file as the menu's section, replacing the section it
// had: the selected items of a list by their values, the typed value of an
// input screen with the warning question it stands past, the assignments
// of the printer assignment screen, an empty section for an information
// screen.
//
// Replaying: the menu is parsed and completed by a front end that shows
// nothing (ReplayFrontEnd), its answer is taken from the file, applied as
// the user would (selections, typed value, warning questions, the
// assignments through the printer model's own steps), every check OK runs
// is run, and the result files are written as OK writes them.  Nothing is
// guessed: whatever the file does not answer ends the run with
// kExitReplayFailed and one line on standard error, and no result file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "menu/engine.h"
#include "menu/response.h"

// The installers' variables; each names a response file.  A variable that
// is set but empty counts as not set.
inline constexpr char kRecordVariable[] = "ZTRECORD";
inline constexpr char kReplayVariable[] = "ZTREPLAY";
// The file a variable names, or nullptr.
const char* response_file_of(const char* variable);

// The installer whose run is replayed: the two differ in one flag of a
// readme menu read from a list file (one entry in the character installer,
// any number in the graphical one).
enum class Installer { Character, Graphical };

// The builders of a run without a screen: the menu's state is made as the
// installers make it (items hold their plain values, as in the graphical
// installer), and nothing is shown.
class ReplayFrontEnd : public FrontEnd {
  public:
    ReplayFrontEnd(MenuEngine& engine, Installer installer);

    void com_ment() override;
    void multi_select() override;
    void single_select() override;
    void in_put(const char* seed) override;
    void mnemonic() override {}
    void input_file(const char* seed) override;

  private:
    MenuEngine& engine_;
    Installer installer_;
};

// The kinds of answer a menu takes.
enum class AnswerKind {
    Information,  // comments only: answered by OK alone
    Input,        // a typed value
    List,         // selected items
    Assignments,  // the printer assignment screen: the assignments
};
AnswerKind answer_kind(const MenuEngine& eng);

// The printing methods of an assignment as the response file names them:
// the suite's own printing; the spooler; the spooler by way of the
// destination named in the variable or switched back from the suite's
// printing (the assignment file tells the two spooler methods apart).
inline constexpr std::string_view kMethodSuite = "ztapp";
inline constexpr std::string_view kMethodSpooler = "spooler";
inline constexpr std::string_view kMethodIndirect = "spooler-indirect";

// The lines of the menu's section (without its header) as its answer stands
// after OK.
std::vector<std::string> answer_lines(MenuEngine& eng);

// Writes the menu's answer into the response file `path`: its section is
// replaced, or added, and every other line is kept.  0, or 1 after a
// message on the engine's sink (the file cannot be read or written, or
// what it holds is not a response file, which is then left as it is).
int record_answer(MenuEngine& eng, const char* path);

// Applies the answer that the file `path` holds (read into `file`) to a
// completed menu, runs the checks of OK and leaves the answer in the
// engine for out_put.  0, or kExitReplayFailed after a message.
int apply_answer(MenuEngine& eng, const response::ResponseFile& file, std::string_view path);

// A whole run of a replayed menu: the response file read, the menu parsed
// and completed, answered, its results written, and (with `record` set)
// the answer recorded.  The exit status of the run; `stop` is set when the
// engine asked for the run to end (with a pause) before the menu was shown.
int replay_menu(MenuEngine& eng, Installer installer, const char* replay, const char* record,
                EngineStop* stop);
