// Hints: counting wrong attempts in a row, the offer, paying for it with a
// rewarded advert, and what the paid hint reveals.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "engine/timeline/TimelinePlayer.h"
#include "engine/ui/Button.h"
#include "rope_v2/Circles.h"
#include "rope_v2/HintHandler.h"
#include "rope_v2/HintsUV.h"
#include "rope_v2/RopeHints.h"
#include "rope_v2/RopeTest.h"
#include "rope_v2/UVAttemptsViewer.h"
#include "rope_v2/UVUtils.h"
#include "ui/FinishLevelHandler.h"

namespace rope_v2::testing {
namespace {

using pose_v1::BodyPart;

// Stands in for the detection and the controller: tests fire attempts on the bus, the handler
// counts them and makes the offer, and the view and the `offers` counter show the result. Circle
// flags decide whether there is anything to hint at, and ScriptedAds decides whether the hint is
// paid for.
class HintsTest : public RopeTest {
  protected:
    // Circles that hide the left arm and left foot, a handler offering a
    // hint after three misses, and the hint view's template.
    void Build() {
        Load(R"({"name": "Level", "components": [{"type": "Circles", "fields": {"randomize": false}},
                                                  {"type": "UVUtils"}]},
                )" +
             FourCircles() +
             R"(, {"name": "Hints", "components": [{"type": "HintHandler", "fields": {"hints": 3}}]},
                {"template": "templates/ui_hint.json"})");
        uv = Find<UVUtils>("Level");
        circles = Find<Circles>("Level");
        handler = Find<HintHandler>("Hints");
        hintsUV = Find<HintsUV>("HintCanvas");
        uv->Subscribe();
        circles->MakeAllCirclesVisible();
        // Listens beside the view, so offers are counted even while the view is already open. The
        // subscription is made on the bus of the scene just loaded and has to be repeated by each
        // Build.
        Bus().Sub<UVAttemptsViewer>(
            std::function<void(UVAttemptsViewer)>([this](UVAttemptsViewer) { ++offers; }));
    }
    // 'w' a release that snapped nothing, 'c' a snap.
    void Attempts(const std::string& sequence) {
        // Every character other than 'c' counts as a miss.
        for (char a : sequence) {
            RopeHints hint;
            hint.CorrectAttempt = a == 'c';
            Bus().Fire(hint);
        }
    }
    // Does what a snap does to a circle: `placed` keeps a later hint from revealing it, and the
    // call makes it transparent from the next paint on.
    void Place(BodyPart part) {
        for (const engine::Ref<Point>& point : circles->ListWithCircles)
            if (point->bodyPart == part)
                point->placed = true;
        circles->MakeTransparentNecessaryCircle(part);
    }
    // Paints each circle before reading it, so it shows the current flags and needs no separate
    // paint, but it also overwrites the sprites' colours.
    std::set<BodyPart> Hidden() {
        std::set<BodyPart> hidden;
        for (BodyPart part : kLimbs) {
            uv->Paint(false, part);
            if (Find<engine::SpriteRenderer>(pose_v1::BodyPartName(part))->color.a == 0.f)
                hidden.insert(part);
        }
        return hidden;
    }
    bool ViewShown() { return hintsUV->view->ActiveSelf(); }

    UVUtils* uv = nullptr;
    Circles* circles = nullptr;
    HintHandler* handler = nullptr;
    HintsUV* hintsUV = nullptr;
    int offers = 0;
};

TEST_F(HintsTest, AHintIsOfferedAfterThreeMissesInARowWhileACircleIsHidden) {
    struct Case {
        const char* attempts;
        bool allVisible;
        int offers;
        int counted;
    };
    // In the first case the snap clears two misses and two more leave 2, one short of an offer. In
    // the second the third miss after the snap brings it. In the third the offer comes at the
    // third miss and the other three are not counted. In the last nothing is hidden, so there is
    // no offer and counting runs on to 4.
    for (const Case& c : {Case{"wwcww", false, 0, 2}, Case{"wwcwww", false, 1, 3},
                          Case{"wwwwww", false, 1, 3}, Case{"wwww", true, 0, 4}}) {
        Build();
        if (c.allVisible)
            circles->ReturnVisibility();
        // The counter belongs to the fixture and Build does not reset it, so it would carry over
        // from the previous case.
        offers = 0;
        Attempts(c.attempts);
        EXPECT_EQ(offers, c.offers) << c.attempts;
        EXPECT_EQ(ViewShown(), c.offers > 0) << c.attempts;
        EXPECT_EQ(handler->Attempts(), c.counted) << c.attempts << ": counting stops at the offer";
    }
}

TEST_F(HintsTest, OneOfferPerPoseTheNextPoseCountsAgainAndTheFinishEndsIt) {
    Build();
    Attempts("www");
    ASSERT_EQ(offers, 1);
    auto* appearance = hintsUV->view->GetComponent<engine::timeline::TimelinePlayer>();
    EXPECT_EQ(appearance->State(), engine::timeline::PlayState::Playing);
    Step(30);  // past the 0.4 s appearance, which holds its end
    hintsUV->Refresh();
    // Refresh moves the held time back by a twentieth of a frame: 1/60 / -20 is about -0.00083,
    // giving about 0.39917. The division is done in float and then widened, because a double
    // calculation would differ by more than this comparison allows.
    EXPECT_DOUBLE_EQ(appearance->Time(), 0.4 + static_cast<double>(static_cast<float>(kFrame) / -20.f));

    // The pose is completed: the controller clears the flag, then the next
    // pose starts with a correct attempt.
    handler->RefreshShowedBoolean();
    // The snap clears the three misses left from the first pose, so the two that follow only reach
    // 2 and the next one makes the second offer.
    Attempts("c");
    Attempts("ww");
    EXPECT_EQ(offers, 1);
    EXPECT_TRUE(ViewShown()) << "an offer stays in place";
    Attempts("w");
    EXPECT_EQ(offers, 2);

    handler->RefreshShowedBoolean();
    ui::FinishLevelHandler::FinishSignal won;
    won.IsWin = true;
    Bus().Fire(won);
    handler->ChangeShowed(true);
    EXPECT_FALSE(ViewShown());
    // Four misses are more than the limit of three, so a count that is too short cannot explain
    // the silence.
    Attempts("wwww");
    EXPECT_EQ(offers, 2) << "no hints after the finish";
}

TEST_F(HintsTest, APaidHintRevealsTheHiddenCirclesOfUnplacedLimbsOnly) {
    Build();
    Place(BodyPart::LeftFoot);  // hidden and placed: stays hidden
    Attempts("www");
    engine::Button* button = hintsUV->interactiveButton.Get();

    ads->available = false;
    // The button takes up the advert's availability during a frame, so each change of `available`
    // needs a step before the click.
    Step();
    EXPECT_FALSE(button->interactable) << "no advert, no hint";
    EXPECT_FALSE(button->Click());

    ads->available = true;
    ads->pays = false;
    Step();
    // The provider reports its outcome inside the click, so the circles can be checked without
    // stepping a frame.
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(Hidden(), (std::set<BodyPart>{BodyPart::LeftArm, BodyPart::LeftFoot}))
        << "not paid: nothing shows";

    ads->pays = true;
    ASSERT_TRUE(button->Click()) << "the offer stays after a failed advert";
    // The failed request is recorded as well, hence two entries for one paid hint.
    EXPECT_EQ(ads->shown, (std::vector<std::string>{"HintPlace", "HintPlace"}));
    EXPECT_EQ(Hidden(), (std::set<BodyPart>{BodyPart::LeftFoot}));
    EXPECT_EQ(handler->Attempts(), 0);
    Attempts("wwww");
    EXPECT_EQ(offers, 1) << "a used hint ends the counting for this pose";
}

}  // namespace
}  // namespace rope_v2::testing
