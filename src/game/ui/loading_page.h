#pragma once
// LoadingPage: the page shown while resources download and while the main scene loads: a bar
// and a line of text under it. The resource update copies it straight from its template; the
// scene change opens it as the form "Main/LoadingPage". When a start-up step fails, or before a
// download on a carrier data network, the page also shows a notice: a message with "重试"
// (retry), or with "下载" (download) and "退出" (quit). Messages are string-table keys, so an open
// notice follows a change of language.
//
// A scene that loads in a few frames would make the page a flicker, so Dismiss keeps it up for
// at least kMinShowTime of game time after it opened and then fades it out over kFadeOutTime;
// from Dismiss on it lets taps through to the screen it uncovers, which is ready by then.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/serial/fields.h"
#include "game/ui/ugui_form.h"

namespace carvex {
class Button;
class SceneObject;
class Slider;
class Text;
}  // namespace carvex

namespace Kestrel::UI::Common {

class LoadingPage : public UGuiForm {
 public:
  /// Scene fields: the bar and its text.
  carvex::Ref<carvex::Slider> progress;
  carvex::Ref<carvex::Text> progressText;
  /// Scene fields of the notice: its panel (hidden until needed), its message and its buttons.
  carvex::Ref<carvex::SceneObject> noticePanel;
  carvex::Ref<carvex::Text> noticeText;
  carvex::Ref<carvex::Button> retryButton;
  carvex::Ref<carvex::Button> downloadButton;
  carvex::Ref<carvex::Button> quitButton;
  /// Beside the retry of a failed version check: go on with the resources already here.
  carvex::Ref<carvex::Button> offlineButton;

  /// Game seconds the page stays up at the least, counted from its opening.
  static constexpr double kMinShowTime = 0.6;
  /// Game seconds of the fade-out that follows (the form's own close fade).
  static constexpr double kFadeOutTime = FadeTime;

  /// Takes the page away: once it has been up for kMinShowTime (at once if it has), it fades out
  /// over kFadeOutTime and closes. Taps go through it from now on. Later calls while it goes
  /// change nothing.
  void Dismiss();
  /// True from Dismiss until the page has closed.
  bool Dismissing() const { return dismissing_; }

  /// Sets the bar to `value` (0..1) and the text to it as a percentage with two decimals
  /// ("42.50%").
  void UpdateProgress(float value);
  /// Sets the bar to `value` and the text to `description` as it is.
  void SetProgress(float value, const std::string& description);

  /// Shows the text of the key `message` with the "重试" button; a tap hides the notice and
  /// runs `onRetry`.
  void ShowFailure(const std::string& message, std::function<void()> onRetry);
  /// The same with "离线游戏" (play offline) beside "重试": a tap on it hides the notice and runs
  /// `onOffline`.
  void ShowFailure(const std::string& message, std::function<void()> onRetry, std::function<void()> onOffline);
  /// Shows the text of the key `message` (with `args` in its placeholders) with "下载" and
  /// "退出"; a tap hides the notice and runs the matching action.
  void ShowDownloadPrompt(const std::string& message, std::vector<std::string> args,
                          std::function<void()> onDownload, std::function<void()> onQuit);
  /// Hides the notice.
  void HideNotice();
  bool NoticeShown() const;
  /// The notice's message as shown (empty while hidden).
  std::string NoticeMessage() const;

  /// The percentage text of `value` with two decimals: 0.5 gives "50.00%".
  static std::string FormatPercent(float value, int decimals);

  static void DescribeFields(carvex::Fields<LoadingPage>& f);

 protected:
  /// Shows the page at full strength at once: it covers a screen with nothing drawn yet, so a
  /// fade-in would only show that.
  void OnOpen(const std::any& userData) override;
  void OnClose(bool isShutdown, const std::any& userData) override;

 private:
  void ShowNotice(const std::string& message, std::vector<std::string> args, bool retry, bool offline = false);
  void Bind(const carvex::Ref<carvex::Button>& button, std::function<void()> action);
  /// Starts the fade-out close.
  void FadeOut();

  /// Game time of the last opening.
  double openedAt_ = 0.0;
  bool dismissing_ = false;
  unsigned dismissal_ = 0;
};

}  // namespace Kestrel::UI::Common
