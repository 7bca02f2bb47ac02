/*
 * Puts a RoundMesh and a RoundMeshV2 on one entity, both pointing at the same centre, and checks
 * that their fields reach the material parameters. The values are read once after loading, then
 * again after the centre and the power change and a frame has run.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "pose_v1/PoseContentTest.h"
#include "pose_v1/RoundMesh.h"
#include "pose_v1/RoundMeshV2.h"

namespace pose_v1::testing {
namespace {

using RoundMeshTest = PoseContentTest;

TEST_F(RoundMeshTest, CentreAndNumbersAreWrittenEveryFrame) {
    // The pivot at x = 10 puts the centre at (11, 2, 3) in the world, so reading (1, 2, 3) can
    // only be the local position. The two components use different material assets, which keeps
    // their separate _Power values apart.
    Load(R"([{"name": "Pivot", "transform": {"position": [10, 0, 0]}, "children": [
               {"name": "Center", "id": "center", "transform": {"position": [1, 2, 3]}}]},
             {"name": "Round", "components": [
               {"type": "RoundMesh", "fields": {"Center": {"ref": "center", "component": "Transform"},
                 "Material": {"asset": "assets/figure/silhouette.json"}, "Power": 2.5, "Direction": [0, 1, 0]}},
               {"type": "RoundMeshV2", "fields": {"Center": {"ref": "center", "component": "Transform"},
                 "Material": {"asset": "assets/figure/skin.json"}, "Power": 4, "Offset": 0.75}}]}])");
    auto* round = First<RoundMesh>();
    auto* round2 = First<RoundMeshV2>();
    ASSERT_TRUE(round && round2 && round->Material && round2->Material);
    EXPECT_EQ(round->Material->GetVector("_Center"), engine::Vec4(1, 2, 3, 0)) << "the local position";
    EXPECT_EQ(round->Material->GetVector("_Direction"), engine::Vec4(0, 1, 0, 0));
    EXPECT_FLOAT_EQ(round->Material->GetFloat("_Power"), 2.5f);
    EXPECT_EQ(round2->Material->GetVector("_Center"), engine::Vec4(1, 2, 3, 0));
    EXPECT_FLOAT_EQ(round2->Material->GetFloat("_Power"), 4.f);
    EXPECT_FLOAT_EQ(round2->Material->GetFloat("_Offset"), 0.75f);

    // The centre is moved through the first component only; the second must follow because both
    // refer to the same Transform.
    round->Center->SetLocalPosition({-1, 0, 5});
    round->Power = 7.f;
    Frames();
    EXPECT_EQ(round->Material->GetVector("_Center"), engine::Vec4(-1, 0, 5, 0));
    EXPECT_FLOAT_EQ(round->Material->GetFloat("_Power"), 7.f);
    EXPECT_EQ(round2->Material->GetVector("_Center"), engine::Vec4(-1, 0, 5, 0));
}

}  // namespace
}  // namespace pose_v1::testing
