// ztinstg: shows one install menu in an X window and leaves the answer in
// ".zttemp" and ".ztlist" and in the exit status.
#include "gui/app.h"

int main(int argc, char** argv) {
    static ztg::Gui gui;
    return gui.run(argc, argv);
}
