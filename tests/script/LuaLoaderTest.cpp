// Script files: names to paths, the override order, DES decryption checked against
// the openssl command line, and the legacy layout of the iPhone.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "script/LuaScriptCrypto.h"
#include "script/OVLuaLoader.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVScriptBuildConfig.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;
using Runtime = PlatformHelper::RuntimePlatform;

OVLuaScripteManager& Host() { return OVLuaScripteManager::Instance(); }

constexpr const char* kStart = "OVGameClient = {}\nfunction OVGameClient.init() end\n";

// Each byte becomes two lower-case digits, high half first, so 0x1B gives "1b". The unsigned loop
// variable matters: where plain char is signed, a byte of 0x80 or more would shift to a negative
// index.
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Encrypts a file with the openssl command line, key and IV both the script key.
void OpensslEncrypt(const std::string& in, const std::string& out) {
    const std::string key = Hex(ovscript::kScriptKey);
    // OpenSSL 3 keeps single DES in the legacy provider. Naming a provider by hand stops the
    // default one from loading by itself, so both are named.
    const std::string cmd = "openssl enc -des-cbc -provider legacy -provider default -K " + key + " -iv " + key +
                            " -in '" + in + "' -out '" + out + "' 2>&1";
    // A fatal assertion returns from this helper only, so the calling test carries on after a
    // failed command.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

std::string AsText(const std::optional<OVLuaLoader::Bytes>& b) {
    return b ? std::string(b->begin(), b->end()) : std::string("<none>");
}

TEST(LuaLoaderPaths, NamesMapToScriptFiles) {
    ScriptTree tree;
    tree.WriteScript("a/b.lua", "return 'b'");
    EXPECT_EQ(OVLuaLoader::ScriptDataPath("a/b"), "gameconfig/lua/a/b.lua");
    EXPECT_EQ(OVLuaLoader::ScriptDataPath("a/b.lua"), "gameconfig/lua/a/b.lua");
    EXPECT_EQ(AsText(OVLuaLoader::LoadLuaFile("a/b")), "return 'b'");
    EXPECT_EQ(AsText(OVLuaLoader::LoadLuaFile("a/b.lua")), "return 'b'");
    EXPECT_EQ(AsText(OVLuaLoader::LoadLuaFile("a/missing")), "<none>");
    // The script was asked for without its extension, but the log line carries the name with
    // ".lua" added.
    EXPECT_EQ(tree.LogLinesWith("ERROR: LoadLuaFile: a/missing.lua Failed! ").size(), 1u);
}

TEST(LuaLoaderPaths, ThirtyTwoBitDevicesReadLua32) {
    ScriptTree tree(Runtime::Android, 0, false);
    tree.Write("gameconfig/lua32/m.lua", "return 32");
    // Both folders hold an m.lua with different text, so the result shows which one was read.
    tree.WriteScript("m.lua", "return 64");
    EXPECT_EQ(OVLuaLoader::ScriptDataPath("m"), "gameconfig/lua32/m.lua");
    EXPECT_EQ(AsText(OVLuaLoader::LoadLuaFile("m")), "return 32");
}

TEST(LuaLoaderRequire, ModulesComeFromTheLoader) {
    ScriptTree tree(Runtime::Android);
    // Dots in a module name become folders, and a trailing ".lua" is accepted, so both spellings
    // reach a/b.lua. The failing calls go through pcall so that the start script reaches its end
    // and leaves their messages in globals.
    tree.WriteScript("ovgameclient.lua", std::string(kStart) + R"(
        local b = require("a.b")
        local again = require("a.b.lua")
        Loaded = { b = b.name, again = again.name }
        ok, missing = pcall(require, "no.such.module")
        okLoad, loadErr = pcall(require, "broken")
        fromDofile = dofile("c.lua")
    )");
    tree.WriteScript("a/b.lua", "return { name = 'packaged' }");
    // The unclosed table makes this a file that is found but does not compile, a different error
    // from a module that is not there.
    tree.WriteScript("broken.lua", "return {");
    tree.WriteScript("c.lua", "return 'c ran'");
    // The update folder's copy wins over the packaged one.
    tree.Write("autoupdate/gameconfig/lua/a/b.lua", "return { name = 'updated' }");
    // Modules never come from the working folder or C libraries.
    ScriptTree::StartHost();
    EXPECT_EQ(ScriptTree::Global("Loaded.b"), "updated");
    EXPECT_EQ(ScriptTree::Global("Loaded.again"), "updated");
    EXPECT_EQ(ScriptTree::Global("ok"), "false");
    EXPECT_NE(ScriptTree::Global("missing").find("no script 'gameconfig/lua/no/such/module.lua'"), std::string::npos);
    EXPECT_EQ(ScriptTree::Global("okLoad"), "false");
    EXPECT_NE(ScriptTree::Global("loadErr").find("error loading module 'broken'"), std::string::npos);
    EXPECT_EQ(ScriptTree::Global("fromDofile"), "c ran");
    // A stock Lua 5.1 state has four loaders: preload, Lua files, C libraries and the all-in-one C
    // loader. A count of two shows that the list was cut down.
    EXPECT_EQ(ScriptTree::Global("#package.loaders"), "2");
}

TEST(LuaLoaderCrypto, MatchesTheOpensslCommandLine) {
    ovtest::TempDir dir;
    const std::string plain = "print('the same bytes both ways')\n";
    dir.WriteFile("plain.lua", plain);
    OpensslEncrypt(dir.Join("plain.lua"), dir.Join("cipher.bin"));
    const std::string cipher = dir.ReadFile("cipher.bin");
    ASSERT_FALSE(cipher.empty());
    const std::vector<std::uint8_t> plainBytes(plain.begin(), plain.end());
    const auto encrypted = LuaScriptCrypto::Encrypt(plainBytes);
    ASSERT_TRUE(encrypted);
    // Equal bytes pin the key, the IV, the chaining and the padding at once, since a difference in
    // one of them would change the output. The 34 bytes of text are padded with 6 more to 40.
    EXPECT_EQ(std::string(encrypted->begin(), encrypted->end()), cipher);
    const std::vector<std::uint8_t> cipherBytes(cipher.begin(), cipher.end());
    const auto decrypted = LuaScriptCrypto::Decrypt(cipherBytes);
    ASSERT_TRUE(decrypted);
    EXPECT_EQ(std::string(decrypted->begin(), decrypted->end()), plain);

    std::string why;
    // DES works on blocks of 8 bytes, so 3 bytes cannot be a whole ciphertext.
    const std::vector<std::uint8_t> odd = {1, 2, 3};
    EXPECT_FALSE(LuaScriptCrypto::Decrypt(odd, &why));
    EXPECT_FALSE(why.empty());
    std::vector<std::uint8_t> badPadding = cipherBytes;
    // Changing one byte of the last cipher block garbles that whole block once decrypted, and the
    // padding sits at its end.
    badPadding.back() ^= 0x55;
    EXPECT_FALSE(LuaScriptCrypto::Decrypt(badPadding, &why));
}

TEST(LuaLoaderCrypto, EncryptedScriptsRunWithEncryptionOn) {
    ScriptTree tree;
    tree.SetEncryption(true);
    // The plain sources lie in src, outside gameconfig/lua, so only the encrypted copies are where
    // the loader looks.
    tree.dir.WriteFile("src/start.lua", std::string(kStart) + "Secret = require('secret')");
    tree.dir.WriteFile("src/secret.lua", "return 'decrypted'");
    OpensslEncrypt(tree.dir.Join("src/start.lua"), tree.dir.Join("gameconfig/lua/ovgameclient.lua"));
    OpensslEncrypt(tree.dir.Join("src/secret.lua"), tree.dir.Join("gameconfig/lua/secret.lua"));
    ScriptTree::StartHost();
    EXPECT_EQ(ScriptTree::Global("Secret"), "decrypted");
    EXPECT_TRUE(tree.LogLinesWith("LoadLuaFile").empty());
}

TEST(LuaLoaderCrypto, PlainScriptWithEncryptionOnRunsWithOneErrorLine) {
    ScriptTree tree;
    tree.SetEncryption(true);
    const std::string start = std::string(kStart) + "Plain = true -- 7";  // not a multiple of 8 bytes
    // The script is 68 bytes, 4 past a multiple of 8, so decryption is sure to fail. At a multiple
    // of 8 the outcome would hang on what the padding bytes decrypt to.
    ASSERT_NE(start.size() % 8, 0u);
    tree.WriteScript("ovgameclient.lua", start);
    ScriptTree::StartHost();
    // After the failed decryption the file's own bytes are run as they stand, and the one log line
    // is the only trace.
    EXPECT_EQ(ScriptTree::Global("Plain"), "true");
    EXPECT_EQ(tree.LogLinesWith("ERROR: LoadLuaFile: ovgameclient.lua Failed! ").size(), 1u);
}

TEST(LuaLoaderCrypto, EncryptedScriptWithEncryptionOffFailsInTheInterpreter) {
    ScriptTree tree;
    tree.SetEncryption(false);
    tree.dir.WriteFile("src/start.lua", kStart);
    OpensslEncrypt(tree.dir.Join("src/start.lua"), tree.dir.Join("gameconfig/lua/ovgameclient.lua"));
    // Init and Start are called directly here so that the exception from Start can be checked.
    // With encryption off the cipher bytes go to the interpreter unchanged.
    Host().Init();
    EXPECT_THROW(Host().Start(), LuaScriptError);
    EXPECT_FALSE(Host().IsInit());
}

TEST(LuaLoaderCrypto, UndecryptableBinaryChunkIsRefused) {
    ScriptTree tree;
    tree.SetEncryption(true);
    // The explicit length of 30 takes in the closing NUL and is no multiple of 8, so decryption
    // fails. The text opens with the signature of a compiled Lua chunk, and for that the fallback
    // to the raw bytes does not apply.
    tree.WriteScript("bytecode.lua", std::string("\x1bLua\x51garbage that is no chunk", 30));
    EXPECT_EQ(AsText(OVLuaLoader::LoadLuaFile("bytecode")), "<none>");
    EXPECT_EQ(tree.LogLinesWith("ERROR: LoadLuaFile: bytecode.lua Failed! ").size(), 1u);
}

// The legacy layout: ignored int, n, n bytes of text, then the scrambled script.
std::string Legacy(const std::string& script, std::int32_t n, const std::string& text) {
    std::string out(4, '\x07');
    // n is written low byte first, so 5 becomes 05 00 00 00. Going through unsigned makes -1 come
    // out as four FF bytes.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<std::uint32_t>(n) >> (8 * i)) & 0xFF);
    out += text;
    // XOR with a fixed value undoes itself, so the same step scrambles and unscrambles.
    for (char c : script) out += static_cast<char>(static_cast<std::uint8_t>(c) ^ ovscript::kLegacyScramble);
    return out;
}

TEST(LuaLoaderLegacy, IPhoneReadsTheLegacyLayoutFromLua32) {
    ScriptTree tree(Runtime::IPhonePlayer);
    tree.SetEncryption(true);  // no DES in this layout
    EXPECT_FALSE(OVLuaLoader::IsCPUArch64());
    EXPECT_EQ(OVLuaLoader::ScriptDataPath("m"), "gameconfig/lua32/m.lua");
    // n is 5, the length of "hello", so the script starts at byte 4 + 4 + 5 = 13.
    tree.Write("gameconfig/lua32/ovgameclient.lua", Legacy(std::string(kStart) + "Legacy = 'read'", 5, "hello"));
    ScriptTree::StartHost();
    EXPECT_EQ(ScriptTree::Global("Legacy"), "read");
}

TEST(LuaLoaderLegacy, HeaderThatDoesNotFitIsRefused) {
    ScriptTree tree(Runtime::IPhonePlayer);
    struct Case {
        std::string file;
        const char* why;
    };
    // The files are 5, 12 and 9 bytes long. The first cannot hold the 8-byte header, and the other
    // two have a whole header whose n does not fit what follows.
    const Case cases[] = {
        {"short", "shorter than the header"},
        {Legacy("x", 100, "abc"), "n beyond the file"},
        {Legacy("x", -1, ""), "negative n"},
    };
    for (const Case& c : cases) {
        tree.Write("gameconfig/lua32/bad.lua", c.file);
        EXPECT_EQ(AsText(OVLuaLoader::LoadLuaFile("bad")), "<none>") << c.why;
    }
    EXPECT_EQ(tree.LogLinesWith("ERROR: LoadLuaFile: bad.lua Failed! ").size(), 3u);
    // The file is 11 bytes and n is 3, which leaves no bytes for the script. That is accepted as
    // an empty script, not refused.
    tree.Write("gameconfig/lua32/edge.lua", Legacy("", 3, "abc"));  // n exactly length - 8
    EXPECT_EQ(AsText(OVLuaLoader::LoadLuaFile("edge")), "");
}

}  // namespace
