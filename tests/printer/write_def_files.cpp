// Writes sample definition files of the three forms into a directory (the
// seeds of the definition-file fuzz target are made with it).
// usage: write_def_files DIR
#include <cstdio>
#include <string>

#include "defwriter.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_def_files DIR\n");
        return 2;
    }
    using defwriter::Form;
    // The first record fills every optional part (id, stamp, options, ten string fields, entries
    // and job types) so the seeds reach each part of the format; the other two carry only what
    // named gives them: a name, a device and a type.
    defwriter::Rec full = defwriter::named("Laser room 12", "/dev/lp0", 3);
    full.id = 42;
    full.stamp = 800000000;
    full.options = {1, 0, 2, 0, 3, 0};
    for (int f : {3, 4, 6, 7, 8, 9, 10, 12, 13, 14}) full.strings[f] = "field " + std::to_string(f);
    full.entries = {"first entry", "second entry"};
    full.job_types = {{0x2B, "[ALL TYPES]"}, {5, "letters"}};
    std::vector<defwriter::Rec> recs = {full, defwriter::named("Queues", "lp|lp2||q3", 12),
                                        defwriter::named("Serial", "/dev/ttyS0", 8)};
    const std::pair<const char*, Form> files[] = {
        {"current.def", Form::Current}, {"old2.def", Form::Old2}, {"old1.def", Form::Old1}};
    // All three files hold the same three records, so the seeds differ only in their form; a file
    // that cannot be opened ends the program with 1.
    for (auto [name, form] : files) {
        std::string path = std::string(argv[1]) + "/" + name;
        std::FILE* fp = std::fopen(path.c_str(), "wb");
        if (!fp) return 1;
        std::string bytes = defwriter::file(form, recs);
        std::fwrite(bytes.data(), 1, bytes.size(), fp);
        std::fclose(fp);
    }
    return 0;
}
