// The temporary render-texture pool: lending, giving back, reuse by description, and counts.

#include <gtest/gtest.h>

#include "engine/assets/AssetStore.h"
#include "engine/render/RenderTexture.h"
#include "tests/engine/scene/Recorder.h"

using namespace engine;

namespace {

class RenderTextures : public enginetest::EngineFixture {
protected:
    void TearDown() override {
        RenderTexture::ReleaseIdleTemporaries();
        EngineFixture::TearDown();
    }
};

TEST_F(RenderTextures, PoolLendsReusesAndCounts) {
    auto low = RenderTexture::GetTemporary(768, 512, 24, RenderTextureFormat::Default, 1);
    auto high = RenderTexture::GetTemporary(1536, 1024, 24, RenderTextureFormat::Default, 2);
    ASSERT_TRUE(low && high);
    EXPECT_EQ(low->width(), 768);
    EXPECT_EQ(low->height(), 512);
    EXPECT_EQ(low->depth(), 24);
    EXPECT_EQ(high->antiAliasing(), 2);
    EXPECT_TRUE(low->IsCreated());
    EXPECT_EQ(RenderTexture::TemporaryActiveCount(), 2);
    // Borrowers name what they were lent.
    low->SetName("RenderTexure0");
    EXPECT_EQ(low->GetName(), "RenderTexure0");

    RenderTexture::ReleaseTemporary(low);
    EXPECT_EQ(RenderTexture::TemporaryActiveCount(), 1);
    EXPECT_EQ(RenderTexture::TemporaryPoolCount(), 2);
    // The same description gets the idle one back; another makes a new one.
    EXPECT_EQ(RenderTexture::GetTemporary(768, 512, 24), low);
    auto other = RenderTexture::GetTemporary(768, 512, 16);
    EXPECT_NE(other, low);
    EXPECT_EQ(RenderTexture::TemporaryActiveCount(), 3);

    RenderTexture::ReleaseTemporary(low);
    RenderTexture::ReleaseTemporary(other);
    RenderTexture::ReleaseTemporary(high);
    EXPECT_EQ(RenderTexture::TemporaryActiveCount(), 0);
    EXPECT_EQ(RenderTexture::ReleaseIdleTemporaries(), 3);
    EXPECT_FALSE(low->IsAlive());
    EXPECT_EQ(RenderTexture::TemporaryPoolCount(), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(RenderTextures, FaultyRequestsAreRefusedWithALogLine) {
    EXPECT_EQ(RenderTexture::GetTemporary(0, 512), nullptr);
    EXPECT_EQ(RenderTexture::GetTemporary(512, -1), nullptr);
    EXPECT_EQ(errors.size(), 2u);
    auto odd = RenderTexture::GetTemporary(4, 4, 0, RenderTextureFormat::ARGB32, 3);  // taken as 1 sample
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->antiAliasing(), 1);
    EXPECT_EQ(errors.size(), 3u);
    RenderTexture::ReleaseTemporary(odd);
    RenderTexture::ReleaseTemporary(odd);  // twice
    EXPECT_EQ(errors.size(), 4u);
    auto mine = AssetStore::Create<RenderTexture>(4, 4);
    RenderTexture::ReleaseTemporary(mine);  // not from the pool
    EXPECT_EQ(errors.size(), 5u);
    RenderTexture::ReleaseTemporary(nullptr);
    EXPECT_EQ(errors.size(), 5u);
    // A lent texture destroyed by other means leaves the pool.
    auto lent = RenderTexture::GetTemporary(8, 8);
    const int before = RenderTexture::TemporaryPoolCount();
    Object::DestroyImmediate(lent.get(), true);
    EXPECT_EQ(RenderTexture::TemporaryPoolCount(), before - 1);
}

TEST_F(RenderTextures, CreatedTexturesCountTheirMemory) {
    RenderTexture rt(16, 8, 24, RenderTextureFormat::ARGB32);
    EXPECT_FALSE(rt.IsCreated());
    const auto idle = rt.GetRuntimeMemorySize();
    ASSERT_TRUE(rt.Create());
    EXPECT_EQ(rt.GetRuntimeMemorySize() - idle, 16 * 8 * (4 + 4));
    rt.Release();
    EXPECT_EQ(rt.GetRuntimeMemorySize(), idle);
    RenderTexture bad(0, 8);
    EXPECT_FALSE(bad.Create());
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
