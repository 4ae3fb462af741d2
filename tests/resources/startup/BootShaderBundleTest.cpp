/*
 * Boots the whole client through its harness and checks how the asset manager copes with a present
 * and an absent shader bundle. Each test arranges the bundle file before Boot, runs towards the
 * game state, then looks at the shader slots and the logs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/BundleWriter.h"
#include "resources/OVAssetsManager.h"
#include "tests/support/ClientHarness.h"

namespace {

using ::testing::HasSubstr;

// The packaged bundles of the harness's tree lie in the writable package folder.
void WriteShaderBundle(const ClientHarness& client) {
    engine::BundleWriter w(OVAssetsManager::ShaderBundle);
    // The second and third names form a base and alpha pair, which the related shader lookup needs
    // in order to answer.
    w.AddShader("Custom/Diffuse").AddShader("Custom/Scene/Diffuse").AddShader("Custom/Scene/Diffuse_Alpha");
    std::string error;
    std::filesystem::create_directories(client.WritablePath() + "shader");
    ASSERT_TRUE(w.Write(client.WritablePath() + OVAssetsManager::ShaderBundle, error)) << error;
}

TEST(BootShaderBundleTest, TheBootLoadsTheShaderBundleAfterTheUpdateStep) {
    ClientHarness client;
    WriteShaderBundle(client);
    client.Boot();
    ASSERT_TRUE(client.RunUntilState(OVGame::GameState::State_Game));
    client.Frames(10);
    ASSERT_NE(OVAssetsManager::Instance().ShaderDiffuse, nullptr);
    EXPECT_NE(OVAssetsManager::Instance().GetRalateShader("Custom/Scene/Diffuse"), nullptr);
    EXPECT_THAT(client.ReadLogs(), ::testing::Not(HasSubstr("shader bundle")));
}

TEST(BootShaderBundleTest, AMissingShaderBundleIsLoggedWithTheBootState) {
    ClientHarness client;
    // Works whether or not the harness put a bundle there, as removing an absent file only returns
    // false.
    std::filesystem::remove(client.WritablePath() + OVAssetsManager::ShaderBundle);
    client.Boot();
    client.RunUntilState(OVGame::GameState::State_Game);
    client.Frames(10);
    EXPECT_EQ(OVAssetsManager::Instance().ShaderDiffuse, nullptr);
    // The text stops at the opening bracket, so the number of the boot state is left open.
    EXPECT_THAT(client.ReadLogs(),
                HasSubstr("OVAssetsManager.Init shader bundle shader/shader.bundle failed to load (reason 1); the UI "
                          "cannot start without it (boot state "));
}

}  // namespace
