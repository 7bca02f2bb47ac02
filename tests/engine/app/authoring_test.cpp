// The content-building command over a copy of tests/data/authoring: a
// figure's hand, a target, a recorder whose inspector button writes the
// hand's position into a slot of a points asset, and a drifter that moves
// every frame (what frames do must never reach the files).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/AuthoringRunner.h"
#include "engine/content/DataAsset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Entity.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Reflect.h"
#include "support/SceneFixture.h"

namespace authoring_test {

using namespace engine;

// The asset the recorder writes into. Its reflected names are the keys found under "fields" in the
// asset's JSON, so renaming one breaks the test data and the expectations below.
class AuthoringTestPoints : public content::DataAsset {
  public:
    std::string label;
    std::vector<Vec3> points;
    static void Reflect(reflect::Registrar<AuthoringTestPoints>& r) {
        r.Field("label", &AuthoringTestPoints::label).Field("points", &AuthoringTestPoints::points);
    }
};
LIMBER_REFLECT_CLASS(AuthoringTestPoints, engine::content::DataAsset);

// A component with a button or method for each outcome a step can have: a recorded change, an
// exception, a logged error and a call with an argument. Scripts refer to it by its class name
// without the namespace.
class AuthoringTestRecorder : public Behaviour {
  public:
    Ref<AuthoringTestPoints> points;
    Ref<Entity> source;
    int slot = 0;

    // Writes the source's world position into the entry at slot, counted from 0. Both references
    // must be set and slot must not be negative.
    void Record() {
        // Grows the list just far enough and never shrinks it: with one point and slot 2 it is
        // resized to 3, and entry 1 stays a filler.
        if (static_cast<int>(points->points.size()) <= slot)
            points->points.resize(slot + 1);
        points->points[slot] = source->GetTransform().Position();
    }
    // The exception's text must turn up in the step's error message, so the runner has to catch
    // it.
    void Explode() { throw std::runtime_error("the recorder is broken"); }
    // Returns normally, so the logged error is the one sign that the step failed.
    void Complain() { Log::Error("nothing to record"); }
    // The int parameter is what makes the runner refuse the argument "two" in the failure table.
    void UseSlot(int value) { slot = value; }

    // The order of registration matters: the error messages list fields and buttons in this order,
    // and the failure table expects exactly that text.
    static void Reflect(reflect::Registrar<AuthoringTestRecorder>& r) {
        r.Field("points", &AuthoringTestRecorder::points)
            .Field("source", &AuthoringTestRecorder::source)
            .Field("slot", &AuthoringTestRecorder::slot);
        r.Method("UseSlot", &AuthoringTestRecorder::UseSlot);
        r.Button("Record point", &AuthoringTestRecorder::Record);
        r.Button("Explode", &AuthoringTestRecorder::Explode);
        r.Button("Complain", &AuthoringTestRecorder::Complain);
    }
};
LIMBER_REFLECT_CLASS(AuthoringTestRecorder, engine::Behaviour);

// Moves along x every frame, as a simulation would.
class AuthoringTestDrifter : public Behaviour {
  public:
    void Update() override {
        Transform& t = GetEntity()->GetTransform();
        // Adds to the current position, so the offset grows with each update. If frames leaked
        // into the scene file, the five frames of PoseAndRecord would show up there as a changed
        // x.
        t.SetLocalPosition(t.LocalPosition() + Vec3{1, 0, 0});
    }
};
LIMBER_REFLECT_CLASS(AuthoringTestDrifter, engine::Behaviour);

}  // namespace authoring_test

namespace {

namespace fs = std::filesystem;
using engine::app::AuthoringReport;
using limber::testing::TempDir;
using nlohmann::json;

// Gives each test its own copy of the content in a temporary folder, so runs may overwrite files
// without touching the test data. Within one test the runs share that copy, and a later run starts
// from what an earlier one saved.
class AuthoringTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Without the recursive option the subfolders, which hold the scene and the asset, would
        // not be copied.
        fs::copy(LIMBER_TEST_DATA_DIR "/authoring", Content(), fs::copy_options::recursive);
        engine::Log::AddSink(log_);
    }
    // The log is shared by the whole process, so a sink left in place would go on receiving
    // messages from later tests.
    void TearDown() override { engine::Log::RemoveSink(log_); }

    fs::path Content() const { return work_.Path() / "content"; }
    std::string Text(const std::string& contentPath) const {
        const engine::Result<std::string> text = engine::ReadFile(Content() / contentPath);
        // A placeholder instead of a failure, so a comparison shows it as the differing text.
        // Json() throws on it, because it does not parse.
        return text ? *text : std::string("<unreadable>");
    }
    json Json(const std::string& contentPath) const { return json::parse(Text(contentPath)); }

    // Writes the script beside the content folder, not into it, and runs it. The name level.json
    // is part of the expected error messages. With check set, the run reports what would change
    // instead of saving it.
    AuthoringReport Author(const std::string& scriptText, bool check = false, const fs::path& dataDir = {}) {
        const fs::path script = work_.Path() / "level.json";
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and closed before the runner reads the file.
        std::ofstream(script) << scriptText;
        engine::app::HostOptions options;
        options.contentDir = Content();
        options.dataDir = dataDir;
        return engine::app::RunAuthoringScript(script, check, options);
    }
    AuthoringReport Author(const json& script, bool check = false, const fs::path& dataDir = {}) {
        return Author(script.dump(), check, dataDir);
    }

    static json Steps(json steps) { return json{{"scene", "scenes/pose.json"}, {"steps", std::move(steps)}}; }

    // Poses the hand on the target and records it into slot 0, with the
    // recorder's slot put back afterwards and frames run in between.
    static json PoseAndRecord() {
        // The order carries the test: the hand is moved first, the slot is 0 while the button
        // records, and UseSlot then restores 1, the value in the scene file. json::array is
        // spelled out because a braced list of pairs could be taken for an object.
        return Steps(json::array({
            {{"op", "copyPosition"}, {"from", "Target"}, {"to", "Figure/Hand"}},
            {{"op", "frames"}, {"count", 3}},
            {{"op", "field"},
             {"entity", "Recorder"},
             {"component", "AuthoringTestRecorder"},
             {"field", "slot"},
             {"value", 0}},
            {{"op", "button"},
             {"entity", "Recorder"},
             {"component", "AuthoringTestRecorder"},
             {"label", "Record point"}},
            {{"op", "call"},
             {"entity", "Recorder"},
             {"component", "AuthoringTestRecorder"},
             {"method", "UseSlot"},
             {"argument", 1}},
            {{"op", "frames"}, {"count", 2}},
        }));
    }

    TempDir work_;
    std::shared_ptr<engine::MemorySink> log_ = std::make_shared<engine::MemorySink>();
};

TEST_F(AuthoringTest, SavesExactlyWhatTheStepsChangedAndNothingTheFramesDid) {
    // Read before the run, which overwrites both files.
    const json asset = Json("assets/poses.json");
    const json scene = Json("scenes/pose.json");

    const AuthoringReport report = Author(PoseAndRecord());
    ASSERT_TRUE(report.ok) << report.error;
    // The order counts in this comparison: the asset comes before the scene.
    EXPECT_EQ(report.written, (std::vector<std::string>{"assets/poses.json", "scenes/pose.json"}));

    // The expectation is the original document with one entry replaced, so an extra, missing or
    // altered value elsewhere fails too. The integers still match if the file holds 2.0, since the
    // JSON library compares numbers by value.
    json expectedAsset = asset;
    expectedAsset["fields"]["points"][0] = {2, 3, 4};
    EXPECT_EQ(Json("assets/poses.json"), expectedAsset) << "the asset changes by exactly the recorded entry";
    json expectedScene = scene;
    // Entity 0 is Figure and its first child is Hand, now at the Target's position.
    expectedScene["entities"][0]["children"][0]["transform"]["position"] = {2, 3, 4};
    EXPECT_EQ(Json("scenes/pose.json"), expectedScene)
        << "the hand moved; the slot set and put back, and the drifter's frames, leave no trace";

    // Recorded content is what the script makes: the check passes and
    // touches nothing.
    const std::string assetText = Text("assets/poses.json");
    // Runs on the files just saved: the hand is already at the target and slot 0 already holds the
    // point, so repeating the steps gives the same content.
    const AuthoringReport again = Author(PoseAndRecord(), true);
    EXPECT_TRUE(again.ok) << again.error;
    EXPECT_TRUE(again.changed.empty());
    EXPECT_EQ(Text("assets/poses.json"), assetText);
}

TEST_F(AuthoringTest, TryOutStepsLeaveTheSceneFileAndKeptFilesBecomeContent) {
    // What the run "rendered" into its data folder.
    const fs::path data = work_.Path() / "data";
    fs::create_directories(data / "pictures");
    // The explicit length keeps what follows the embedded zero; without it the string would end
    // after 12 characters. The 19 also takes in the literal's closing zero. A copy that treats the
    // file as text or stops at a zero fails the comparison below.
    const std::string picture("\x89PNG picture\0bytes", 19);
    std::ofstream(data / "pictures" / "pose 1.png", std::ios::binary) << picture;
    // This file does exist, so a refusal to keep it must come from its path and not from a missing
    // source.
    std::ofstream(work_.Path() / "outside.png") << "not the run's";
    const std::string scene = Text("scenes/pose.json");

    // The "save": false flags hold back changes to the scene, so the slot needs no restoring here.
    // They don't hold back the asset that the button changes.
    auto script = [](const std::string& from, const std::string& to) {
        return Steps(json::array({
            {{"op", "copyPosition"}, {"from", "Target"}, {"to", "Figure/Hand"}, {"save", false}},
            {{"op", "field"},
             {"entity", "Recorder"},
             {"component", "AuthoringTestRecorder"},
             {"field", "slot"},
             {"value", 0},
             {"save", false}},
            {{"op", "button"},
             {"entity", "Recorder"},
             {"component", "AuthoringTestRecorder"},
             {"label", "Record point"},
             {"save", false}},
            {{"op", "keepFile"}, {"from", from}, {"to", to}},
        }));
    };
    const AuthoringReport report =
        Author(script("pictures/pose 1.png", "assets/pictures/pose_1.png"), false, data);
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.written, (std::vector<std::string>{"assets/poses.json", "assets/pictures/pose_1.png"}));
    EXPECT_EQ(Text("scenes/pose.json"), scene) << "the hand was posed and the slot set for the run only";
    EXPECT_EQ(Json("assets/poses.json")["fields"]["points"][0], json({2, 3, 4}))
        << "the button's asset change is saved, taken from the posed hand";
    EXPECT_EQ(Text("assets/pictures/pose_1.png"), picture) << "byte for byte";
    // The scene file still has the hand in its old place, so this check poses and records it again
    // and must arrive at the same asset and picture.
    EXPECT_TRUE(Author(script("pictures/pose 1.png", "assets/pictures/pose_1.png"), true, data).ok);

    // The source stays inside the data folder, the target inside content.
    const struct {
        // Here error is a fragment to look for, not the whole message. The absolute path differs
        // from run to run, so its case leaves the path out.
        std::string from, to, error;
    } refused[] = {
        {"../outside.png", "assets/x.png",
         "from: \"../outside.png\" is not a path inside the run's data folder"},
        {(work_.Path() / "outside.png").string(), "assets/x.png",
         "is not a path inside the run's data folder"},
        {"pictures/missing.png", "assets/x.png", "from: the run wrote no such file"},
        {"pictures/pose 1.png", "../outside.png", "(keepFile): to: "},
    };
    for (const auto& c : refused) {
        // The steps before keepFile succeed in these scripts; the failure at the end must still
        // leave the list of written files empty.
        const AuthoringReport failed = Author(script(c.from, c.to), false, data);
        EXPECT_FALSE(failed.ok) << c.from << " -> " << c.to;
        EXPECT_NE(failed.error.find(c.error), std::string::npos) << failed.error;
        EXPECT_TRUE(failed.written.empty());
    }
    EXPECT_FALSE(fs::exists(Content() / "assets" / "x.png"));
    EXPECT_EQ(Text("scenes/pose.json"), scene);
}

TEST_F(AuthoringTest, CheckWritesNothingAndNamesTheFilesThatWouldChange) {
    const std::string asset = Text("assets/poses.json");
    const std::string scene = Text("scenes/pose.json");
    const AuthoringReport report = Author(PoseAndRecord(), true);
    // A check that finds differences counts as a failed run, with the files named both in the
    // changed list and in the error text.
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.changed, (std::vector<std::string>{"assets/poses.json", "scenes/pose.json"}));
    EXPECT_EQ(report.error, "2 file(s) would change: assets/poses.json, scenes/pose.json");
    EXPECT_TRUE(report.written.empty());
    EXPECT_EQ(Text("assets/poses.json"), asset);
    EXPECT_EQ(Text("scenes/pose.json"), scene);

    // The drifter moves during these five frames, yet that must not count as a change.
    const AuthoringReport still = Author(Steps(json::array({{{"op", "frames"}, {"count", 5}}})), true);
    EXPECT_TRUE(still.ok) << "frames alone change no file: " << still.error;
}

TEST_F(AuthoringTest, AFailingStepNamesTheScriptTheStepAndTheFieldAndNothingIsSaved) {
    // A valid first step. It moves the failing step to index 1, as the messages show, and leaves a
    // pending change to the hand that must not be saved.
    const json move = {{"op", "copyPosition"}, {"from", "Target"}, {"to", "Figure/Hand"}};
    // Takes the step by value, so the entity and component are added to a copy.
    auto on = [](json step) {
        step["entity"] = "Recorder";
        step["component"] = "AuthoringTestRecorder";
        return step;
    };
    // The script is kept as text because the first case is not valid JSON.
    struct Case {
        std::string script;
        std::string error;
    };
    // Two kinds of message appear here. Mistakes in a step's form are reported as steps[0] or
    // steps[0].key, while mistakes found when the step runs also name the op, as in steps[1]
    // (button). The misspelt "lable" stands beside a correct label, so an unknown key must be
    // refused and not ignored.
    const std::vector<Case> cases = {
        {"{ not json", "level.json: not a JSON document: parse error"},
        {Steps(json::array({{{"op", "jump"}}})).dump(), "level.json: steps[0].op: unknown op \"jump\""},
        {Steps(json::array({on({{"op", "button"}})})).dump(),
         "level.json: steps[0]: the button step needs \"label\""},
        {Steps(json::array({on({{"op", "button"}, {"label", "Record point"}, {"lable", "x"}})})).dump(),
         "level.json: steps[0].lable: not a key of the button step"},
        {Steps(json::array({move, {{"op", "copyPosition"}, {"from", "Figure/Foot"}, {"to", "Target"}}}))
             .dump(),
         "level.json: steps[1] (copyPosition): from: no entity \"Figure/Foot\" in the scene \"pose\" (its "
         "roots: "
         "Figure, Target, Recorder, Drifter)"},
        {Steps(json::array({{{"op", "field"},
                             {"entity", "Recorder"},
                             {"component", "Rigidbody"},
                             {"field", "mass"},
                             {"value", 1}}}))
             .dump(),
         "level.json: steps[0] (field): component: \"Recorder\" has no Rigidbody (it has: "
         "AuthoringTestRecorder)"},
        {Steps(json::array({on({{"op", "field"}, {"field", "slots"}, {"value", 1}})})).dump(),
         "level.json: steps[0] (field): field: AuthoringTestRecorder has no field \"slots\" (its fields: "
         "points, "
         "source, slot"},
        {Steps(json::array({on({{"op", "field"}, {"field", "slot"}, {"value", "two"}})})).dump(),
         "level.json: steps[0] (field): value"},
        {Steps(json::array({on({{"op", "button"}, {"label", "Record"}})})).dump(),
         "level.json: steps[0] (button): label: AuthoringTestRecorder has no button \"Record\" (its buttons: "
         "\"Record point\", \"Explode\", \"Complain\")"},
        {Steps(json::array({move, on({{"op", "button"}, {"label", "Explode"}})})).dump(),
         "level.json: steps[1] (button): the button \"Explode\" threw: the recorder is broken"},
        {Steps(json::array({move, on({{"op", "button"}, {"label", "Complain"}})})).dump(),
         "level.json: steps[1] (button): the button \"Complain\" logged an error: nothing to record"},
        {Steps(json::array({on({{"op", "call"}, {"method", "UseSlot"}, {"argument", "two"}})})).dump(),
         "level.json: steps[0] (call): argument: UseSlot takes a whole number"},
        {json{{"scene", "scenes/missing.json"}, {"steps", json::array()}}.dump(),
         "level.json: scene: \"scenes/missing.json\" did not load"},
    };
    // Taken once for the whole table: the cases share one content folder, so a file saved by one
    // of them would still differ at the end.
    const std::string asset = Text("assets/poses.json");
    const std::string scene = Text("scenes/pose.json");
    for (const Case& c : cases) {
        const AuthoringReport report = Author(c.script);
        EXPECT_FALSE(report.ok) << c.script;
        // A search for a part of the message, since some entries stop before the end of it, such
        // as the parse error and the list of fields.
        EXPECT_NE(report.error.find(c.error), std::string::npos)
            << "got:      " << report.error << "\nexpected: " << c.error;
        EXPECT_TRUE(report.written.empty()) << c.script;
    }
    EXPECT_EQ(Text("assets/poses.json"), asset);
    EXPECT_EQ(Text("scenes/pose.json"), scene);
}

}  // namespace
