// Writing the printer configuration files.
//
// Each call writes every file of its new set under a temporary name in
// "shared/" (OutputFile), and only when all were written whole renames
// them into place, then removes the files of the suite that the new set
// does not have.  What a failure leaves:
//  - a file that cannot be created or written (a full disk, no "shared/"
//    directory, no permission): nothing on disk changes; the suite's
//    earlier files and the earlier "shared/.asgn" stay as they were;
//  - a close or rename that fails while the files are put in place: the
//    suite's three files are removed (so no count can promise records
//    that are not there) and "shared/.asgn" stays as it was;
//  - "shared/.asgn" alone failing to go in place: the suite's new files
//    stay, the earlier "shared/.asgn" too.
// In each case the call answers the file and the errno, and the assignment
// file counts as not written, so the next call tries it again.
#include "printer/ptrfiles.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "printer/ptrchars.h"
#include "runtime/le.h"
#include "runtime/outfile.h"
#include "runtime/wsys.h"
#include "runtime/ztio.h"
#include "spool/spool.h"
#include "text/ztchar.h"
#include "text/zts6.h"

namespace {

constexpr PtrSuiteFiles kGui{"shared/.ptrdestg.ins", "shared/.ptr1g", "shared/.ptr3g",
                             PTR_SUITE_GUI};
constexpr PtrSuiteFiles kChr{"shared/.ptrdestc.ins", "shared/.ptr1c", "shared/.ptr3c",
                             PTR_SUITE_CHR};

// Room of the converted name.
constexpr std::uint16_t kS6Room = 296;

void put_count(std::uint8_t* at, std::size_t n) {
    le::put16(at, static_cast<std::uint16_t>(n));
}

// A file of the new set, written under its temporary name.
struct Staged {
    std::string path;
    OutputFile out;
};

// The bytes of one file on their way out: records are made in place in a
// buffer that goes to the file whenever the next one does not fit.  The
// files are written one after the other through the same buffer.
class Pieces {
  public:
    static constexpr std::size_t kSize = 64 * 1024;

    Pieces() : buf_(new std::uint8_t[kSize]) {}
    void start(OutputFile& out) {
        out_ = &out;
        used_ = 0;
    }
    // Room for n bytes (at most kSize).
    std::uint8_t* room(std::size_t n) {
        if (used_ + n > kSize) flush();
        std::uint8_t* p = buf_.get() + used_;
        used_ += n;
        return p;
    }
    // 0, or the first failure of a write to the file.
    ZtioResult flush() {
        const ZtioResult r = out_->write(buf_.get(), used_);
        used_ = 0;
        return r;
    }

  private:
    std::unique_ptr<std::uint8_t[]> buf_;
    OutputFile* out_ = nullptr;
    std::size_t used_ = 0;
};

PtrWriteResult failure_of(const std::string& path, ZtioResult code, int err) {
    PtrWriteResult r;
    r.code = code ? code : ZT_ERR_UNSUPPORTED;
    r.file = path;
    r.error_number = err;
    return r;
}

// Removes a file that the new set does not have; a file that is not there
// is fine.
PtrWriteResult remove_file(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
    const int err = errno;
    return failure_of(path, MapUnixError_(err), err);
}

}  // namespace

const PtrSuiteFiles& PtrFilesOf(int suite) {
    return suite == PTR_WRITE_GUI ? kGui : kChr;
}

std::uint8_t PtrSuiteKind(std::uint8_t kind) {
    switch (kind) {
        case SPOOL_KIND_LP:
            return 4;
        case SPOOL_KIND_LPR:
            return 3;
        case SPOOL_KIND_AIX:
            return 9;
        default:
            return kind;
    }
}

std::uint8_t PtrSpoolerKind(std::uint8_t kind) {
    switch (kind) {
        case 4:
        case 6:
            return SPOOL_KIND_LP;
        case 3:
        case 5:
            return SPOOL_KIND_LPR;
        case 9:
        case 10:
            return SPOOL_KIND_AIX;
        default:
            return kind;
    }
}

void PtrNameField(std::string_view name, std::uint8_t* field) {
    std::memset(field, 0, destrec::kName.size);
    // The field holds 36 characters and the terminating unit: a longer
    // name is cut (a native byte is at most one character here).
    char copy[destrec::kNameChars + 1] = {};
    const std::size_t n = std::min(name.size(), destrec::kNameChars);
    std::memcpy(copy, name.data(), n);
    const std::size_t len = strnlen(copy, n);

    // Printable ASCII is the same character in every form: a name of
    // nothing else is its bytes as 16-bit units.
    if (std::all_of(copy, copy + len, [](char c) { return c >= 0x20 && c <= 0x7E; })) {
        for (std::size_t i = 0; i < len; ++i) field[2 * i] = static_cast<std::uint8_t>(copy[i]);
        return;
    }

    std::size_t k = std::string_view(copy, len).find('\xB7');
    if (k == std::string_view::npos) k = std::string_view(copy, len).find('\xE9');

    std::uint8_t s6[kS6Room];
    std::uint16_t in = static_cast<std::uint16_t>(len);
    std::uint16_t size = kS6Room;
    ZtxltNativeTo6(copy, &in, s6, &size);
    if (k != std::string_view::npos) {
        // The extended character the conversion made of byte k begins where
        // the text before it ends once converted.
        std::uint8_t before[kS6Room];
        std::uint16_t bin = static_cast<std::uint16_t>(k);
        std::uint16_t at = kS6Room;
        ZtxltNativeTo6(copy, &bin, before, &at);
        if (at + 3u < size && s6[at] == 0xF0) {
            const std::uint16_t c =
                uw_uw_witrp(CnvtPtrISO2WordTbl, static_cast<std::uint8_t>(copy[k]));
            s6[at + 1] = static_cast<std::uint8_t>(c & 0xFF);
            s6[at + 2] = static_cast<std::uint8_t>(c >> 8);
        }
    }
    std::uint8_t units[2 * (kS6Room + 1)];
    const std::uint8_t* end = ztstr2wstr(units, s6, size);
    const std::size_t bytes =
        std::min<std::size_t>(static_cast<std::size_t>(end - units), 2 * destrec::kNameChars);
    std::memcpy(field, units, bytes);  // the rest of the field stays 0: the terminator
}

void EncodePtrDest(const PrinterAssignment& a, bool spooler, std::string_view language,
                   std::uint8_t* out) {
    using namespace destrec;
    std::memset(out, 0, kSize);
    put_text(out, kDestination, a.destination.view());
    std::uint8_t kind = a.application ? PtrSuiteKind(a.kind) : a.kind;
    if (spooler) kind = PtrSpoolerKind(kind);
    out[kKind.at] = kind;
    if (spooler) put_text(out, kSpoolOptions, a.spool_options.view());
    put_text(out, kPrinter, a.printer.view());
    PtrNameField(a.custom_name.empty() ? a.printer.view() : a.custom_name.view(), out + kName.at);
    put_text(out, kLanguage, language);
    out[kSwitched.at] = !spooler && a.from_settings == 0 ? 1 : 0;
}

PtrWriteResult writefiles1(PrinterModel& m, int suite) {
    const PtrSuiteFiles& f = PtrFilesOf(suite);
    const std::string dest_path = m.in_area(f.destinations);
    const std::string count_path = m.in_area(f.count);
    const std::string spool_path = m.in_area(f.spooler);
    const std::string asgn_path = m.in_area(PTR_ASGN_FILE);

    if (m.asgn.empty()) {
        // Nothing to write: the suite's files go, "shared/.asgn" stays.
        for (const std::string* p : {&dest_path, &count_path, &spool_path})
            if (PtrWriteResult r = remove_file(*p); !r.ok()) return r;
        m.asgn_written = true;
        return {};
    }

    // The counts of the files are 16-bit: past 65,535 assignments the rest
    // are left out (the model never makes more).
    const bool with_asgn = !m.asgn_written;
    const std::size_t total = std::min(m.asgn.size(), PTR_ASGN_MAX);
    auto serves = [&m, &f](const PrinterAssignment& a) {
        const std::int32_t p = a.printer_index;
        return p >= 0 && static_cast<std::size_t>(p) < m.prsB.size() &&
               (m.prsB[static_cast<std::size_t>(p)].suites & f.suite_bit);
    };
    // A kind-0 assignment prints through the spooler; should both flags be
    // set, the suite's own printing wins, as on the screen.
    auto is_suite = [](const PrinterAssignment& a) { return a.kind != 0 && a.application; };
    auto is_spooler = [&is_suite](const PrinterAssignment& a) {
        return !is_suite(a) && (a.kind == 0 || a.spooler);
    };
    std::size_t ndest = 0, nspool = 0;
    for (std::size_t i = 0; i < total; ++i) {
        const PrinterAssignment& a = m.asgn[i];
        if (!serves(a)) continue;
        ndest += is_suite(a);
        nspool += is_spooler(a);
    }

    // The files of the new set, written under temporary names: all are
    // made first, then written whole one after the other in this order.
    Staged spool, dest, count, asgn;
    std::vector<Staged*> staged;
    if (nspool) staged.push_back(&spool);
    if (ndest) staged.push_back(&dest);
    if (ndest + nspool) staged.push_back(&count);
    if (with_asgn) staged.push_back(&asgn);
    spool.path = spool_path;
    dest.path = dest_path;
    count.path = count_path;
    asgn.path = asgn_path;
    std::optional<Pieces> pieces;
    try {
        for (Staged* s : staged)
            if (ZtioResult r = s->out.create(s->path.c_str(), 0666))
                return failure_of(s->path, r, s->out.error_number());
        pieces.emplace();
    } catch (const std::bad_alloc&) {
        return failure_of(staged.front()->path, ZT_ERR_NOMEM, ENOMEM);
    }
    const std::string_view language = m.deflang.view().substr(0, 2);
    // The suite's records: a kind-0 record goes to the spooler file (its
    // bytes are the same whichever method it has in memory).
    auto suite_records = [&](bool spooler) {
        for (std::size_t i = 0; i < total; ++i) {
            const PrinterAssignment& a = m.asgn[i];
            if (serves(a) && (spooler ? is_spooler(a) : is_suite(a)))
                EncodePtrDest(a, spooler, language, pieces->room(destrec::kSize));
        }
    };
    const Staged* failed = nullptr;
    ZtioResult failure = ZT_OK;
    for (Staged* s : staged) {
        pieces->start(s->out);
        if (s == &spool) {
            suite_records(true);
        } else if (s == &dest) {
            put_count(pieces->room(2), ndest);
            suite_records(false);
        } else if (s == &count) {
            put_count(pieces->room(2), ndest + nspool);
        } else {
            // All assignments, as they stand before the switch below.
            put_count(pieces->room(2), total);
            for (std::size_t i = 0; i < total; ++i)
                EncodeAssignment(m.asgn[i], pieces->room(asgnrec::kSize));
        }
        if ((failure = pieces->flush()) != ZT_OK) {
            failed = s;
            break;
        }
    }
    // Kind-0 assignments of the suite's printers print through the spooler.
    for (std::size_t i = 0; i < total; ++i) {
        PrinterAssignment& a = m.asgn[i];
        if (serves(a) && a.kind == 0) {
            a.application = 0;
            a.spooler = 1;
        }
    }
    if (failed) return failure_of(failed->path, failure, failed->out.error_number());

    // Put them in place: the suite's files, then the assignment file.
    for (Staged* s : staged) {
        if (s == &asgn) continue;
        if (ZtioResult r = s->out.commit(); r != ZT_OK) {
            const PtrWriteResult fail = failure_of(s->path, r, s->out.error_number());
            for (const std::string* p : {&spool_path, &dest_path, &count_path}) remove_file(*p);
            return fail;
        }
    }
    if (!nspool)
        if (PtrWriteResult r = remove_file(spool_path); !r.ok()) return r;
    if (!ndest)
        if (PtrWriteResult r = remove_file(dest_path); !r.ok()) return r;
    if (!(ndest + nspool))
        if (PtrWriteResult r = remove_file(count_path); !r.ok()) return r;
    if (with_asgn)
        if (ZtioResult r = asgn.out.commit(); r != ZT_OK)
            return failure_of(asgn.path, r, asgn.out.error_number());
    m.asgn_written = true;
    return {};
}

PtrWriteResult writefiles(PrinterModel& m) {
    PtrWriteResult gui = writefiles1(m, PTR_WRITE_GUI);
    PtrWriteResult chr = writefiles1(m, PTR_WRITE_CHR);
    return gui.ok() ? chr : gui;
}
