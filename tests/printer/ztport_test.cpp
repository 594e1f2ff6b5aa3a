// Definition files: the three forms, load flags, header codes, damaged
// files, lookups and lock names.
#include <unistd.h>

#include <ctime>

#include "ztport_fixture.h"

namespace {

using defwriter::Form;
using defwriter::Rec;

// Two records using every field.
std::vector<Rec> full_records() {
    Rec a;
    a.id = 7001;
    a.stamp = 123456789;
    a.type = 3;
    a.options = {1, 2, 3, 4, 5, 6};
    for (int f : {1, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14}) a.strings[f] = "a" + std::to_string(f);
    // The name is overwritten with bytes outside plain ASCII, and the read must hand them back
    // byte for byte.
    a.strings[1] = "Laser \xF0\x41\x01\xF0 room";  // an extended character in the name
    a.entries = {"entry one", "entry two"};
    a.job_types = {{0x2B, "[ALL TYPES]"}, {7, "letters"}};
    Rec b = defwriter::named("Queues", "q1|q2", 12);
    b.type = 8;
    return {a, b};
}

TEST_F(DefFiles, ReadsEachFormWithEveryField) {
    // The same two records are written in each of the three forms, so every difference checked
    // below comes from the form alone.
    for (Form form : {Form::Current, Form::Old2, Form::Old1}) {
        SCOPED_TRACE(static_cast<int>(form));
        std::string path = write("ztdest.def", defwriter::file(form, full_records()));
        // This is taken before reading, because the old forms get the time of reading as their
        // stamp, which must be no earlier than this.
        const std::uint32_t before = static_cast<std::uint32_t>(std::time(nullptr));
        Read r(path);
        ASSERT_EQ(r.result, ZT_OK);  // the old forms are no failure
        ASSERT_EQ(r.count, 2);
        const PortDefinition& a = r[0];
        const PortDefinition& b = r[1];
        EXPECT_EQ(a.type, 3);
        EXPECT_EQ(b.type, 8);
        // In the first old form the sixth option reads back as 0 instead of 6, so that form keeps
        // only five option bytes.
        std::uint8_t opts[6] = {1, 2, 3,
                                4, 5, static_cast<std::uint8_t>(form == Form::Old1 ? 0 : 6)};
        EXPECT_EQ(std::memcmp(a.options, opts, 6), 0);
        EXPECT_EQ(str(a.name), "Laser \xF0\x41\x01\xF0 room");
        EXPECT_EQ(str(b.name), "Queues");
        EXPECT_EQ(str(b.device), "q1|q2");
        // Strings of each form are where its layout puts them.
        const std::pair<int, std::uint8_t * PortDefinition::*> strings[] = {
            {3, &PortDefinition::field3},   {4, &PortDefinition::field4},
            {5, &PortDefinition::device},   {6, &PortDefinition::field6},
            {7, &PortDefinition::field7},   {8, &PortDefinition::field8},
            {9, &PortDefinition::field9},   {10, &PortDefinition::field10},
            {12, &PortDefinition::field12}, {13, &PortDefinition::field13},
            {14, &PortDefinition::field14}};
        // A negative offset from field_offset means the form's layout has no place for that field,
        // and the reader must leave its pointer null.
        for (auto [f, member] : strings) {
            if (defwriter::field_offset(form, f) < 0)
                EXPECT_EQ(a.*member, nullptr) << f;
            else
                EXPECT_EQ(str(a.*member), "a" + std::to_string(f)) << f;
        }
        if (form == Form::Current) {
            EXPECT_EQ(a.id, 7001u);
            EXPECT_EQ(a.stamp, 123456789u);
            ASSERT_EQ(PortListCount(a.entries), 2);
            // Each list starts with a two-byte count. The second entry is expected 15 bytes after
            // that count, so entries sit in 15-byte slots.
            EXPECT_EQ(std::string(reinterpret_cast<char*>(a.entries) + 2 + 15, 9), "entry two");
        } else {
            // Ids count down to 3 over the records, type 8 gets 1; the stamp
            // is the time of reading.
            EXPECT_EQ(a.id, 2u + 2u);
            EXPECT_EQ(b.id, 1u);
            EXPECT_GE(a.stamp, before);
            EXPECT_EQ(a.stamp, b.stamp);
            EXPECT_EQ(a.entries, nullptr);
        }
        const std::uint8_t* jt = a.job_types;
        ASSERT_NE(jt, nullptr);
        if (form == Form::Old1) {
            // The first old form has no list: every record gets [ALL TYPES].
            for (const PortDefinition* d : {&a, &b}) {
                ASSERT_EQ(PortListCount(d->job_types), 1);
                // Byte 2, right after the count, is the job type code: 43 is the 0x2B written for
                // [ALL TYPES]. Its name follows at byte 3.
                EXPECT_EQ(d->job_types[2], 43);
                EXPECT_EQ(std::string(reinterpret_cast<char*>(d->job_types) + 3), "[ALL TYPES]");
            }
        } else {
            ASSERT_EQ(PortListCount(jt), 2);
            // Job type slots are 22 bytes wide, so the second slot's code is at 2 + 22 and its
            // name at 3 + 22.
            EXPECT_EQ(jt[2 + 22], 7);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(jt) + 3 + 22), "letters");
            EXPECT_EQ(PortListCount(b.job_types), 0);
        }
        // A read takes the reader lock and must remove it before returning, whatever the form.
        EXPECT_FALSE(exists(reader_lock("ztdest.def")));
    }
}

TEST_F(DefFiles, OldFormIdsCountDown) {
    std::vector<Rec> recs(5, defwriter::named("x"));
    recs[3].type = 8;
    Read r(write("ztport.def", defwriter::file(Form::Old1, recs)));
    ASSERT_EQ(r.result, ZT_OK);
    ASSERT_EQ(r.count, 5);
    // Five records start at 5 + 2 = 7 and count down one per record. The type 8 record at index 3
    // gets 1 but still uses up 4, so the last gets 3.
    const std::uint32_t want[] = {7, 6, 5, 1, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r[i].id, want[i]) << i;
}

TEST_F(DefFiles, OnlyFlaggedFieldsAreLoaded) {
    std::string path = write("d.def", defwriter::file(Form::Current, full_records()));
    {
        // Names alone load the name and the type, while every list and the other strings stay
        // null.
        Read r(path, PORT_READ_NAMES);
        ASSERT_EQ(r.result, ZT_OK);
        EXPECT_EQ(str(r[1].name), "Queues");
        EXPECT_EQ(r[1].type, 8);
        for (auto m :
             {&PortDefinition::entries, &PortDefinition::device, &PortDefinition::job_types,
              &PortDefinition::field3, &PortDefinition::field14})
            EXPECT_EQ(r[0].*m, nullptr);
    }
    {
        // Separate load flags added to the path flag pick single strings, and the name is then
        // left unloaded.
        Read r(path, PORT_READ_PATH | PORT_LOAD_DEVICE | PORT_LOAD_FIELD13);
        EXPECT_EQ(r[0].name, nullptr);
        EXPECT_EQ(str(r[0].device), "a5");
        EXPECT_EQ(str(r[0].field13), "a13");
        EXPECT_EQ(r[0].field12, nullptr);
    }
    // Without PORT_READ_PATH the call is refused, and nothing is allocated, so the count stays 0.
    Read r(path, PORT_LOAD_NAME);  // the path flag is always given
    EXPECT_EQ(r.result, ZT_ERR_UNSUPPORTED);
    EXPECT_EQ(r.count, 0);
}

TEST_F(DefFiles, HeaderCodes) {
    const std::string good = defwriter::file(Form::Current, {defwriter::named("n")});
    using H = defwriter::Header;
    struct Case {
        const char* what;
        std::string bytes;
        ZtioResult open;  // OpenZtport's answer
    } cases[] = {
        {"current form", good, ZT_OK},
        {"type 14 version 0.0", defwriter::file(Form::Current, {}, H{18, 14, 0, 0}),
         PORT_OLD_FORM_2},
        {"type 14 version 0.1", defwriter::file(Form::Old2, {}), PORT_OLD_FORM_2},
        {"type 14 version 0.2", defwriter::file(Form::Current, {}, H{18, 14, 0, 2}), ZT_OK},
        {"type 11 version 0.1", defwriter::file(Form::Old1, {}, H{18, 11, 0, 1}), PORT_OLD_FORM_1},
        {"type 11 version 1.0", defwriter::file(Form::Old1, {}, H{18, 11, 1, 0}), PORT_ERR_NOT_DEF},
        {"another file type", defwriter::file(Form::Current, {}, H{18, 12}), PORT_ERR_NOT_DEF},
        {"another product", defwriter::file(Form::Current, {}, H{17}), PORT_ERR_NOT_DEF},
        {"no identifier", std::string(1, '\0') + good.substr(1), PORT_ERR_NOT_DEF},
        {"shorter than a header", good.substr(0, 10), PORT_ERR_NOT_DEF},
        {"empty", "", PORT_ERR_NOT_DEF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = write("h.def", c.bytes);
        ZtioFile f;
        ZtioResult r = OpenZtport(&f, 0, path.c_str());
        EXPECT_EQ(r, c.open);
        // Only these three codes leave the file open, and each of them also leaves the reader lock
        // in place.
        bool open = r == ZT_OK || r == PORT_OLD_FORM_1 || r == PORT_OLD_FORM_2;
        EXPECT_EQ(f.descriptor >= 0, open);
        EXPECT_EQ(exists(reader_lock("h.def")), open);
        if (open) {
            // The file is closed and unlocked here so that the Read below starts with no lock left
            // over. Read then turns both old-form codes into ZT_OK.
            ZtioClose(&f);
            UnlockDefFile(path.c_str(), 0);
        }
        Read read(path);
        EXPECT_EQ(read.result, open ? ZT_OK : c.open);
        // defs is null exactly when count is zero, so the destructor's free never sees a record
        // array without records.
        EXPECT_EQ(read.defs == nullptr, read.count == 0);
        EXPECT_FALSE(exists(reader_lock("h.def")));
    }
    // A missing file reports ZT_ERR_NOENT, while a directory only has to fail. Neither case may
    // leave a lock behind.
    Read missing(tree_.path("none.def"));
    EXPECT_EQ(missing.result, ZT_ERR_NOENT);
    EXPECT_EQ(missing.count, 0);
    EXPECT_EQ(missing.defs, nullptr);
    Read dir(tree_.dir("adir.def"));
    EXPECT_NE(dir.result, ZT_OK);
    EXPECT_FALSE(exists(reader_lock("none.def")) || exists(reader_lock("adir.def")));
}

TEST_F(DefFiles, RecordsWithoutAPoolReadAsEmpty) {
    std::string three = defwriter::file(Form::Current, std::vector<Rec>(3, defwriter::named("x")));
    // Cutting the file right where the pool would begin leaves three records with no pool. That
    // reads as success with zero records.
    three.resize(defwriter::pool_start(Form::Current, 3));  // nothing after the records
    std::string claims = defwriter::file(Form::Current, {defwriter::named("x")});
    // Offset 16 is the header's record count, so 0xFFFF claims far more records than 1024 bytes
    // can hold. This case too loads nothing.
    defwriter::put16(claims, 16, 0xFFFF);  // 65,535 records in a small file
    claims.resize(1024, 'z');
    for (const std::string& bytes : {three, claims}) {
        Read r(write("e.def", bytes));
        EXPECT_EQ(r.result, ZT_OK);
        EXPECT_EQ(r.count, 0);
        EXPECT_EQ(r.defs, nullptr);
        EXPECT_FALSE(exists(reader_lock("e.def")));
    }
}

// Damaged files: every one gives 0x00800030, nothing loaded, no lock left.
TEST_F(DefFiles, DamagedRecordsAndPools) {
    Rec r;
    r.strings = {{1, "first"}, {5, "dev"}, {14, "tail"}};  // field 14 is the pool's last
    r.entries = {"e1"};
    r.job_types = {{1, "t"}};
    const std::string base = defwriter::file(Form::Current, {defwriter::named("ok"), r});
    // The header takes 18 bytes and a current-form record takes 71, so the second record starts at
    // byte 89.
    const std::size_t rec1 = 18 + 71;
    const std::size_t pool = defwriter::pool_start(Form::Current, 2);
    const std::size_t pool_size = base.size() - pool;
    // Each case copies the good file and overwrites one 32-bit offset inside the second record
    // with a value pointing at or past the pool's end.
    auto with = [&](std::size_t at, std::uint32_t v) {
        std::string s = base;
        defwriter::put32(s, at, v);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a string offset at the end of the pool", with(rec1 + 15, pool_size)},
        {"a string offset of 200 MiB", with(rec1 + 31, 200u << 20)},
        {"a string offset of 4 GiB - 1", with(rec1 + 67, 0xFFFFFFFFu)},
        {"a list offset outside the pool", with(rec1 + 19, pool_size + 5)},
        {"a string without its terminator",
         [&] {
             // the last string of the pool loses its terminator
             std::string s = base;
             // Field 14 is the pool's last string, so dropping the final byte removes exactly its
             // terminator.
             s.pop_back();
             return s;
         }()},
        {"a list whose count runs past the pool",
         [&] {
             std::string s = base;
             // The low two bytes of the list offset at rec1 + 19 give the list's place in the
             // pool, and that list's count is then set to 60000.
             std::uint32_t at = static_cast<std::uint8_t>(s[rec1 + 19]) |
                                static_cast<std::uint8_t>(s[rec1 + 20]) << 8;
             defwriter::put16(s, pool + at, 60000);
             return s;
         }()},
        {"a list offset on the last byte", with(rec1 + 55, pool_size - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Read rd(write("bad.def", c.bytes));
        EXPECT_EQ(rd.result, PORT_ERR_NOT_DEF);
        EXPECT_EQ(rd.count, 0);
        EXPECT_EQ(rd.defs, nullptr);
        EXPECT_FALSE(exists(reader_lock("bad.def")));
        // Fields that are not loaded are not looked at.
        Read names(tree_.path("bad.def"), PORT_READ_PATH);
        EXPECT_EQ(names.result, ZT_OK);
        EXPECT_EQ(names.count, 2);
    }
}

TEST(DefLookup, LprQueueNames) {
    struct {
        const char* list;
        const char* name;
        int found;
    } cases[] = {{"lp|lp2", "lp2", 1},    {"lp|lp2", "lp", 1}, {"lp|lp2", "lp|", 0},
                 {"lp|lp2", "lp|lp2", 1}, {"lp|lp2", "l", 0},  {"a||b", "", 1},
                 {"a|b", "", 0},          {"a|", "", 1},       {"", "", 1},
                 {"Lp", "lp", 0}};
    // A name matches only a whole element of the '|'-separated list, with case counted. An empty
    // name matches only an empty element, as in "a||b", "a|" or "".
    for (auto& c : cases)
        EXPECT_EQ(FindLprSpoolerName(c.list, c.name), c.found) << c.list << " " << c.name;
}

TEST_F(DefFiles, FindByNameOrServedQueue) {
    std::vector<Rec> recs = {defwriter::named("Laser", "/dev/lp0", 3),
                             defwriter::named("Queues", "q1|q2", 12),
                             defwriter::named("q2", "/dev/lp1", 3), defwriter::named("q1", "", 3),
                             defwriter::named("Other", "Laser", 5)};
    Read r(write("f.def", defwriter::file(Form::Current, recs)));
    ASSERT_EQ(r.result, ZT_OK);
    struct {
        const char* name;
        int index;  // -1: none
    } cases[] = {{"Laser", 0}, {"q2", 1},        {"q1", 1},       {"Queues", 1},
                 {"Other", 4}, {"/dev/lp0", -1}, {"missing", -1}, {"", -1}};
    for (auto& c : cases) {
        // The first record in order wins, whether its name matches or, like the type 12 record,
        // its device list names the queue. So q2 finds index 1 ahead of the record named q2, while
        // the type 3 device path /dev/lp0 finds nothing.
        PortDefinition* d = find_portdef(0xFFFFFFFFu, c.name, r.defs, r.count);
        EXPECT_EQ(d, c.index < 0 ? nullptr : &r.defs[c.index]) << c.name;
    }
    EXPECT_EQ(port_desc_compare("Laser", "Laser"), 0);
    EXPECT_NE(port_desc_compare("Laser", "Lasers"), 0);
    EXPECT_EQ(find_portdef(0xFFFFFFFFu, "q1", nullptr, 0), nullptr);

    // Without the devices loaded, only names are found.
    Read names(tree_.path("f.def"), PORT_READ_NAMES);
    // With no device lists loaded, q2 can match only the record named q2.
    EXPECT_EQ(find_portdef(0xFFFFFFFFu, "q2", names.defs, names.count), &names.defs[2]);
}

TEST(DefLocks, LockNames) {
    // This test runs without the fixture, so it clears the path table itself before starting and
    // again when done.
    ZtPathGlobal().reset();
    struct {
        const char* dir;
        const char* path;
        const char* reader;
        const char* writer;
    } cases[] = {
        {"", "shared/ztdest.def", "/ztdest.def.LCKr", "/ztdest.def.LCKw"},
        {"", "ztdest.def", "ztdest.def.LCKr", "ztdest.def.LCKw"},
        {"", "/a/b/ztport.def", "/ztport.def.LCKr", "/ztport.def.LCKw"},
        {"/var/zt", "shared/ztdest.def", "/var/zt/ztdest.def.LCKr", "/var/zt/ztdest.def.LCKw"},
        {"/var/zt/", "ztdest.def", "/var/zt/ztdest.def.LCKr", "/var/zt/ztdest.def.LCKw"},
        {"/var/zt", "ztdest.def", "/var/zt/ztdest.def.LCKr", "/var/zt/ztdest.def.LCKw"},
    };
    char out[ZTIO_PATH_MAX + 1];
    for (auto& c : cases) {
        // The lock name is the lock directory, a single '/', the base name of the path and then
        // .LCKr for mode 0 or .LCKw for mode 1. With an empty directory the '/' is kept only when
        // the path had a directory part.
        std::strcpy(getztpath(ZT_PATH_PORT), c.dir);
        ASSERT_EQ(DefLockName(c.path, 0, out), ZT_OK);
        EXPECT_STREQ(out, c.reader);
        ASSERT_EQ(DefLockName(c.path, 1, out), ZT_OK);
        EXPECT_STREQ(out, c.writer);
    }
    // A name ZTIO_PATH_MAX characters long leaves no room for the directory and suffix. Both the
    // name builder and LockDefFile then report PORT_ERR_LOCKFILE.
    std::string longname(ZTIO_PATH_MAX, 'n');
    EXPECT_EQ(DefLockName(longname.c_str(), 0, out), PORT_ERR_LOCKFILE);
    EXPECT_EQ(LockDefFile(longname.c_str(), 0), PORT_ERR_LOCKFILE);
    ZtPathGlobal().reset();
}

}  // namespace
