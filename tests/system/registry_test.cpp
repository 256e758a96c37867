/*
 * Checks the registry calls against a store kept as a text file in the data folder named by
 * XDG_DATA_HOME, which the fixture points at a fresh temporary folder for each test. Keys are
 * created together with every key on their path, are matched without regard to case but stored in
 * the case first written, and are reached through handles that stay valid until closed. The
 * store's file opens with a version line. Tests check that a store that cannot be read or written
 * is kept byte for byte, and that a damaged or cut store is copied to a ".damaged" file before it
 * is rewritten.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "../runtime/fs_test_support.hpp"
#include "system/registry.hpp"
#include "testsupport/support.hpp"

using namespace sys;
using testsupport::readFile;
using testsupport::ScopedEnv;
using testsupport::TempDir;

namespace {

// Every test has a registry of its own.
class RegistryTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the temporary folder exists before its path goes
    // into XDG_DATA_HOME. They are destroyed in reverse, so the variable is restored before the
    // folder goes.
    TempDir home;
    ScopedEnv data{"XDG_DATA_HOME", home.file("data")};

    // What the file-type association does for one extension.
    void associate(const std::string& ext, const std::string& type, const std::string& command) {
        // Sets the extension's default value to the type name, then sets the default of the type's
        // Shell\Open\Command key to the command. Opening the command key creates Shell and
        // Shell\Open on the way.
        HKEY key = 0;
        ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ext, &key), ERROR_SUCCESS);
        // The type name is stored with a trailing NUL, which a query returns without it.
        ASSERT_EQ(RegSetValueEx(key, "", 0, REG_SZ, type + std::string(1, '\0')), ERROR_SUCCESS);
        ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, type + "\\Shell\\Open\\Command", &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, "", 0, REG_SZ, command), ERROR_SUCCESS);
        ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
};

}  // namespace

TEST_F(RegistryTest, CreatesKeysOnTheWayAndKeepsDefaultValues) {
    EXPECT_EQ(RegistryFilePath(), home.file("data/dovetune/registry"));
    associate(".mp3", "dovetune.mp3", "/opt/dovetune/dovetune %1");
    EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, ".mp3"), "dovetune.mp3");  // the NUL is dropped
    EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, "dovetune.mp3\\Shell\\Open\\Command"), "/opt/dovetune/dovetune %1");
    // The keys on the way exist, without a default value.
    EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, "dovetune.mp3\\Shell"), std::nullopt);
    // Creating a key that already exists only opens it and adds nothing to it.
    HKEY shell = 0;
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "dovetune.mp3\\Shell", &shell), ERROR_SUCCESS);
    RegCloseKey(shell);
    EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, ".wma"), std::nullopt);
    // Associating again replaces the value.
    associate(".mp3", "other.mp3", "x");
    EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, ".mp3"), "other.mp3");
    // The second associate replaced the first: the old ".mp3" default line is gone from the file
    // rather than kept beside the new one. A value line holds the key, the value name (empty for
    // the default) and the value, separated by tabs.
    std::string text = readFile(RegistryFilePath());
    EXPECT_EQ(text.rfind("dovetune registry 1\n", 0), 0u);
    EXPECT_EQ(text.find(".mp3\t\tdovetune.mp3"), std::string::npos);
}

TEST_F(RegistryTest, NamesMatchWithoutRegardToCaseAndKeepTheirCase) {
    associate(".MP3", "Dovetune.File", "cmd");
    struct Case {
        const char* subKey;
        std::optional<std::string> value;
    };
    // Any spelling of a path finds the key. A key with no default (Open) or a key never created
    // (Run) gives nullopt.
    const Case cases[] = {
        {".MP3", "Dovetune.File"},
        {".mp3", "Dovetune.File"},
        {"dovetune.file\\shell\\open\\command", "cmd"},
        {"DOVETUNE.FILE\\SHELL\\OPEN\\COMMAND", "cmd"},
        {"Dovetune.File\\Shell\\Open", std::nullopt},
        {"Dovetune.File\\Shell\\Run\\Command", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, c.subKey), c.value) << c.subKey;
    // Another spelling opens the same key; the stored one keeps its case.
    HKEY key = 0;
    // This reaches the existing Shell key through another spelling, so the value lands on that key
    // and no second key is made.
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "dovetune.FILE\\shell", &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "", 0, REG_SZ, "shell default"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, "Dovetune.File\\Shell"), "shell default");
    std::string text = readFile(RegistryFilePath());
    // The new spelling never reaches the file. Backslashes in a key path are written doubled
    // there, which the C++ literal shows as four.
    EXPECT_EQ(text.find("dovetune.FILE"), std::string::npos);
    EXPECT_NE(text.find("Dovetune.File\\\\Shell\\\\Open\\\\Command"), std::string::npos);
}

TEST_F(RegistryTest, HandlesStayValidUntilClosed) {
    HKEY parent = 0, child = 0;
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Type", &parent), ERROR_SUCCESS);
    // An open key serves as the root of another.
    ASSERT_EQ(RegCreateKey(parent, "Shell\\Open", &child), ERROR_SUCCESS);
    // Each create returns a handle of its own, even for a key below one already open.
    EXPECT_NE(parent, child);
    EXPECT_EQ(RegSetValueEx(child, "", 0, REG_SZ, "open"), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(parent, "Named", 0, REG_SZ, "named value"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, "Type\\Shell\\Open"), "open");
    // A subkey path is resolved relative to an open handle too, again without regard to case.
    EXPECT_EQ(RegQueryDefault(parent, "shell\\open"), "open");
    EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, "Type"), std::nullopt);  // a named value is not the default
    // Only REG_SZ data is taken; type 4 is refused with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(RegSetValueEx(parent, "", 0, 4 /* REG_DWORD */, "\x01\0\0\0"), ERROR_INVALID_PARAMETER);

    EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
    // A handle closes once. After that, every call on it reports ERROR_INVALID_HANDLE, as does a
    // number that was never a handle.
    EXPECT_EQ(RegCloseKey(parent), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueEx(parent, "", 0, REG_SZ, "x"), ERROR_INVALID_HANDLE);
    HKEY other = 0;
    EXPECT_EQ(RegCreateKey(parent, "x", &other), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCreateKey(0x1234567, "x", &other), ERROR_INVALID_HANDLE);
    // A null out-pointer for the new handle is refused before anything is created.
    EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "x", nullptr), ERROR_INVALID_PARAMETER);
    // Closing the parent leaves the child's handle usable.
    EXPECT_EQ(RegSetValueEx(child, "", 0, REG_SZ, "still open"), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    // Closing the predefined root handle reports success.
    EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS);
}

TEST_F(RegistryTest, AStoreThatCannotBeWrittenIsReportedAndKept) {
    associate(".mp3", "dovetune.mp3", "cmd");
    std::string before = readFile(RegistryFilePath());
    // The guard keeps the store's folder unwritable for its scope; where that cannot be arranged,
    // the test is skipped.
    Unwritable guard(home.file("data/dovetune"));
    if (!guard.active()) GTEST_SKIP() << "cannot make a folder unwritable here";
    HKEY key = 0;
    // A new key needs the file rewritten, so it fails with ERROR_CANTWRITE.
    EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".wav", &key), ERROR_CANTWRITE);
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".mp3", &key), ERROR_SUCCESS);  // exists: nothing to write
    // Changing a value also needs a write, and it fails the same way.
    EXPECT_EQ(RegSetValueEx(key, "", 0, REG_SZ, "changed"), ERROR_CANTWRITE);
    RegCloseKey(key);
    // After the failed writes, the file on disk holds exactly what it held before.
    EXPECT_EQ(readFile(RegistryFilePath()), before);
}

TEST_F(RegistryTest, AStoreThatCannotBeReadIsNotReplacedAndTheFailureNamesIt) {
    // Written by another program: this one has never read it.
    std::filesystem::create_directories(home.file("data/dovetune"));
    // A store in the expected format: the version line, the key ".txt" and a default value line
    // for it.
    const std::string before = "dovetune registry 1\n.txt\n.txt\t\ttxtfile\n";
    testsupport::writeFile(RegistryFilePath(), before);
    std::optional<std::string> said;
    {
        testsupport::Unreadable guard(RegistryFilePath());
        // The lambda's text comes back through an optional, which the ASSERT below requires to
        // hold a value.
        said = testsupport::AsOrdinaryUser(home.path(), [] {
            HKEY key = 0;
            long rc = RegCreateKey(HKEY_CLASSES_ROOT, ".mp3", &key);
            // The return code and the failure text are joined by "|" so that one string carries
            // both out of the lambda.
            return std::to_string(rc) + "|" + RegLastFailure();
        });
    }
    ASSERT_TRUE(said.has_value());
    // A store that could not be read is not overwritten, so creating a new key fails with
    // ERROR_CANTWRITE. The failure text names the file and says it could not be read.
    EXPECT_EQ(said->substr(0, said->find('|')), std::to_string(ERROR_CANTWRITE)) << *said;
    EXPECT_NE(said->find(RegistryFilePath()), std::string::npos) << *said;
    EXPECT_NE(said->find("could not be read"), std::string::npos) << *said;
    EXPECT_EQ(readFile(RegistryFilePath()), before);
}

// A store its owner made read-only is kept byte for byte, for root as for
// its owner: a key already there opens, a new one fails and says why.
TEST_F(RegistryTest, AStoreMadeReadOnlyIsKeptAndTheFailureNamesIt) {
    associate(".mp3", "dovetune.mp3", "cmd");
    const std::string before = readFile(RegistryFilePath());
    // The file is made read-only for everyone: mode 0444.
    ASSERT_EQ(chmod(RegistryFilePath().c_str(), 0444), 0);
    HKEY key = 0;
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".mp3", &key), ERROR_SUCCESS);  // there: nothing to write
    // Setting a value to what it already holds succeeds, because nothing has to be written.
    EXPECT_EQ(RegSetValueEx(key, "", 0, REG_SZ, "dovetune.mp3"), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(key, "", 0, REG_SZ, "changed"), ERROR_CANTWRITE);
    RegCloseKey(key);
    EXPECT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".wav", &key), ERROR_CANTWRITE);
    // The last failure's text names the file and says why nothing was changed.
    EXPECT_EQ(RegLastFailure(),
              "The registry " + RegistryFilePath() + " could not be written (it is read-only), so it was not changed");
    EXPECT_EQ(readFile(RegistryFilePath()), before);
}

TEST_F(RegistryTest, ADamagedStoreIsKeptBeforeItIsRewritten) {
    std::filesystem::create_directories(home.file("data/dovetune"));
    // This content lacks the version line, so the store counts as damaged.
    testsupport::writeFile(RegistryFilePath(), "not a registry");
    testing::internal::CaptureStderr();
    // A damaged store reads as empty.
    EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, ".mp3"), std::nullopt);
    associate(".mp3", "dovetune.mp3", "cmd");
    // The first change writes a warning containing "damaged" to standard error. Before the store
    // is rewritten, its original bytes are copied to the path with ".damaged" added.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos);
    EXPECT_EQ(readFile(RegistryFilePath() + ".damaged"), "not a registry");
    EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, ".mp3"), "dovetune.mp3");
}

// The registry is read as the settings store is: cut short in its last
// line, it keeps its whole lines and is written whole at the next change.
TEST_F(RegistryTest, ACutStoreKeepsItsWholeKeys) {
    associate(".mp3", "dovetune.mp3", "/opt/dovetune/dovetune %1");
    const std::string whole = readFile(RegistryFilePath());
    // A final line without its "\n", as a write cut short would leave it.
    const std::string cut = whole + ".wav\t\tdove";  // a value without its line end
    testsupport::writeFile(RegistryFilePath(), cut);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, ".mp3"), "dovetune.mp3");
    EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, "dovetune.mp3\\Shell\\Open\\Command"), "/opt/dovetune/dovetune %1");
    // The unfinished line is dropped, while the whole lines before it are still read.
    EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, ".wav"), std::nullopt);
    associate(".mid", "dovetune.mp3", "/opt/dovetune/dovetune %1");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos);
    EXPECT_EQ(readFile(RegistryFilePath() + ".damaged"), cut);
    // The rewritten file starts with the whole lines unchanged, and the new key follows them.
    EXPECT_EQ(readFile(RegistryFilePath()).rfind(whole, 0), 0u);  // the whole lines, then the new key
    EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, ".mp3"), "dovetune.mp3");
    EXPECT_EQ(RegQueryDefault(HKEY_CLASSES_ROOT, ".mid"), "dovetune.mp3");
}

TEST_F(RegistryTest, NamedValuesAndTheKeysBelowAKey) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".mp3", &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(key, "Content Type", 0, REG_SZ, "audio/mpeg"), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, ".mp3\\OpenWithList\\player", &key), ERROR_SUCCESS);
    RegCloseKey(key);
    associate(".mp3", "Other.File", "other %1");
    associate(".wav", "Other.File", "other %1");

    // Value names match without regard to case, and an empty name asks for the default value.
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".mp3", "content type"), "audio/mpeg");
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".MP3", ""), "Other.File");
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".mp3", "Missing"), std::nullopt);
    EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".wma", ""), std::nullopt);

    struct Case {
        const char* subKey;
        std::vector<std::string> keys;
    };
    // Only the keys directly below are listed, in their stored case and in the order they were
    // created. The root gives ".mp3", "Other.File", ".wav", which is not alphabetical. A key with
    // no subkeys, or one that does not exist, gives an empty list.
    const Case cases[] = {
        {"", {".mp3", "Other.File", ".wav"}},
        {".mp3", {"OpenWithList"}},
        {".MP3\\openwithlist", {"player"}},
        {"Other.File\\Shell", {"Open"}},
        {".wav", {}},
        {".wma", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(RegEnumKeys(HKEY_CLASSES_ROOT, c.subKey), c.keys) << c.subKey;
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Other.File", &key), ERROR_SUCCESS);
    EXPECT_EQ(RegEnumKeys(key, ""), std::vector<std::string>{"Shell"});
    RegCloseKey(key);
    // A closed handle gives an empty list rather than an error code.
    EXPECT_EQ(RegEnumKeys(key, ""), std::vector<std::string>{});  // a closed handle
}
