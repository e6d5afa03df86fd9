/*
 * Checks the order in which procedures are initialised, entered, updated, changed and left, both
 * through ProcedureManager in a stepping world and on a bare ProcedureMachine. The test procedures
 * and a witness component append their callbacks to one global trace, which the tests compare with
 * an expected sequence. The fixture clears that trace and registers the procedure names before
 * each test. The final test covers ProcedureData, the typed store of named values, and needs
 * neither a world nor a machine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "framework/procedure/procedure_factory.h"
#include "framework/procedure/procedure_manager.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

constexpr double kFrame = 1.0 / 60.0;
using Trace = std::vector<std::string>;
Trace gTrace;  // the procedures below record their callbacks here

// Each N makes a separate type with its own type_index, so one definition supplies as many
// distinct procedures as the tests need; N also shows in the trace, as in "P2.enter".
template <int N>
class Step : public Procedure {
 public:
  /// Type to change to on the next update (none when null); cleared once asked for.
  std::type_index* next = nullptr;

 protected:
  std::string Tag(const char* hook) const { return "P" + std::to_string(N) + "." + hook; }
  void OnInit() override { gTrace.push_back(Tag("init")); }
  void OnEnter() override { gTrace.push_back(Tag("enter")); }
  void OnUpdate(float elapsed, float real) override {
    Procedure::OnUpdate(elapsed, real);
    gTrace.push_back(Tag("update"));
    if (next) {
      ChangeStateTo(*next);
      // Cleared so that the change is requested once and not again if this procedure is updated
      // later. The pointer refers to a type_index owned by the test, which must live until this
      // update.
      next = nullptr;
      gTrace.push_back(Tag("update-end"));  // the change waits for OnUpdate to return
    }
  }
  void OnLeave() override { gTrace.push_back(Tag("leave")); }
};
using P1 = Step<1>;
using P2 = Step<2>;
using P3 = Step<3>;

// Records its first frame and frame updates, and makes one more component on its first frame.
class Witness : public Component {
 protected:
  void OnFirstFrame() override {
    gTrace.push_back(Name() + ".first");
    // The name check stops the recursion: the new component is called "spawned", so its own first
    // frame creates nothing.
    if (Name() == "early") GetWorld().CreateObject("spawned").AddComponent<Witness>();
  }
  void OnFrame(float) override { gTrace.push_back(Name() + ".frame"); }
};

struct ProcedureFixture : ::testing::Test {
  void SetUp() override {
    gTrace.clear();
    ProcedureFactory::Register<P1>("Test.P1");
    ProcedureFactory::Register<P2>("Test.P2");
    ProcedureFactory::Register<P3>("Test.P3");
  }
  size_t IndexOf(const std::string& entry) const {
    return static_cast<size_t>(std::find(gTrace.begin(), gTrace.end(), entry) - gTrace.begin());
  }
};

TEST_F(ProcedureFixture, EntranceIsEnteredAtTheEndOfTheFirstFrameAfterAllFirstFrameWork) {
  World world;
  // One witness is created before the manager and one after it, so the trace shows where the
  // manager's first-frame work falls between them.
  world.CreateObject("early").AddComponent<Witness>();
  auto& manager = world.CreateObject("Procedure").AddComponent<ProcedureManager>();
  manager.procedureTypeNames = {"Test.P1", "Test.P2"};
  manager.entranceProcedureTypeName = "Test.P1";
  world.CreateObject("late").AddComponent<Witness>();

  world.Step(kFrame);
  // The component made during the first frame still gets its first-frame call and its frame update
  // in the same step, and P1 is entered after all of them.
  EXPECT_EQ(gTrace, (Trace{"early.first", "P1.init", "P2.init", "late.first", "spawned.first",
                           "early.frame", "late.frame", "spawned.frame", "P1.enter"}));
  EXPECT_EQ(manager.CurrentProcedure(), manager.GetProcedure<P1>());

  gTrace.clear();
  world.Step(kFrame);
  world.Step(kFrame);
  EXPECT_EQ(std::count(gTrace.begin(), gTrace.end(), "P1.update"), 2);
  EXPECT_EQ(std::count(gTrace.begin(), gTrace.end(), "P1.init"), 0);  // OnInit ran once
  // Entry came at the end of the first step, so only the two later steps count: about 0.0333
  // seconds.
  EXPECT_NEAR(manager.CurrentProcedureTime(), 2 * kFrame, 1e-6);
}

TEST_F(ProcedureFixture, ChangeFromOnUpdateLeavesThenEntersAfterTheUpdateReturns) {
  ProcedureMachine machine;
  machine.Add(std::make_unique<P1>());
  machine.Add(std::make_unique<P2>());
  machine.Start<P1>();
  // A named variable is needed because the procedure keeps only a pointer to it until the update.
  std::type_index toP2 = typeid(P2);
  machine.Get<P1>()->next = &toP2;
  gTrace.clear();

  machine.Update(0.1f, 0.1f);
  // "update-end" standing before "P1.leave" proves that ChangeStateTo only notes the request. P2
  // is entered in the same Update call but not yet updated.
  EXPECT_EQ(gTrace, (Trace{"P1.update", "P1.update-end", "P1.leave", "P2.enter"}));
  EXPECT_EQ(machine.Current(), machine.Get<P2>());
  // The time restarts for the new procedure; the 0.1 seconds of this update are not credited to
  // P2.
  EXPECT_EQ(machine.CurrentTime(), 0.0f);
  machine.Update(0.1f, 0.1f);
  EXPECT_EQ(gTrace.back(), "P2.update");

  // A change to a type the machine lacks is refused and logged; the current procedure stays.
  testing::LogCapture logs;
  std::type_index toP3 = typeid(P3);
  machine.Get<P2>()->next = &toP3;
  machine.Update(0.1f, 0.1f);
  EXPECT_TRUE(logs.Contains("no procedure of type"));
  EXPECT_EQ(machine.Current(), machine.Get<P2>());

  gTrace.clear();
  machine.Shutdown();
  // Only the current procedure is left; P1 already had its OnLeave at the change.
  EXPECT_EQ(gTrace, Trace{"P2.leave"});
  EXPECT_FALSE(machine.IsRunning());
}

TEST_F(ProcedureFixture, UnknownNamesAndAMissingEntranceAreLoggedNotFatal) {
  testing::LogCapture logs;
  World world;
  auto& manager = world.CreateObject("Procedure").AddComponent<ProcedureManager>();
  manager.procedureTypeNames = {"Test.P1", "Test.Nope"};
  // P2 is known to the factory but absent from the list above, so being registered is not enough
  // to serve as the entrance.
  manager.entranceProcedureTypeName = "Test.P2";
  world.Step(kFrame);
  world.Step(kFrame);
  EXPECT_TRUE(logs.Contains("'Test.Nope'"));
  EXPECT_TRUE(logs.Contains("entrance procedure 'Test.P2' is not among"));
  // The unknown name is skipped while P1 is still added, and without a valid entrance no procedure
  // becomes current.
  EXPECT_EQ(manager.Machine().Count(), 1u);
  EXPECT_EQ(manager.CurrentProcedure(), nullptr);
}

TEST(ProcedureData, TypedValuesSetGetHasRemove) {
  testing::LogCapture logs;
  ProcedureData data;
  data.SetInt("VersionListLength", 1234);
  // 5 shifted left by 40 is 5497558138880, far beyond 32 bits, so a value cut to int would fail
  // the check below.
  data.SetInt64("UpdateResourceTotalZipLength", int64_t{5} << 40);
  data.SetString("NextSceneId", "Main");

  EXPECT_EQ(data.GetInt("VersionListLength"), 1234);
  EXPECT_EQ(data.GetInt64("UpdateResourceTotalZipLength"), int64_t{5} << 40);
  EXPECT_EQ(data.GetString("NextSceneId"), "Main");
  EXPECT_EQ(data.KindOf("UpdateResourceTotalZipLength"), ProcedureDataKind::Int64);
  EXPECT_TRUE(logs.Lines().empty());

  // Kinds are kept apart: reading another kind is an error and answers the fallback.
  EXPECT_EQ(data.GetInt("NextSceneId", 7), 7);
  // Even the harmless widening from Int to Int64 is refused; the stored kind has to match exactly.
  EXPECT_EQ(data.GetInt64("VersionListLength", -1), -1);
  EXPECT_EQ(logs.Count("not a"), 2);

  EXPECT_TRUE(data.Remove("VersionListLength"));
  EXPECT_FALSE(data.Has("VersionListLength"));
  EXPECT_FALSE(data.Remove("VersionListLength"));
  // A missing name also answers the fallback, but logs a different message than a wrong kind does.
  EXPECT_EQ(data.GetInt("VersionListLength", 3), 3);
  EXPECT_TRUE(logs.Contains("'VersionListLength' is not set"));

  data.SetString("NextSceneId", "Menu");  // set again: replaced, also across kinds
  EXPECT_EQ(data.GetString("NextSceneId"), "Menu");
  data.SetInt("NextSceneId", 1);
  EXPECT_EQ(data.KindOf("NextSceneId"), ProcedureDataKind::Int);
  // The removed length is gone and NextSceneId counts once although its kind changed, which leaves
  // two names.
  EXPECT_EQ(data.Count(), 2u);
}

}  // namespace
}  // namespace carvex
