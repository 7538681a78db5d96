/*
 * Checks an animation run: opening a BMP sequence or a video through TVideoPort, rendering each
 * frame's mask into a stereogram, writing it out, and the texts that describe inputs and results.
 * TFakeVideo keeps input frames in a map, copies each written frame into a vector, and counts
 * every open, close and discard, so each test can check that the files end closed or thrown away.
 * TCancellingHost sets the engine's cancel flag partway through a chosen frame. Expected renders
 * each mask in order with a separate engine, so matching its output proves the run renders exactly
 * what single renders would.
 */
#include "engine/animation/animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../support/temp_dir.h"
#include "engine/pipeline/pipeline.h"
#include "platform/bmp.h"
#include "platform/bmp_sequence.h"
#include "platform/errors.h"

namespace {

// A depth mask whose square moves with `frame`, so that every frame renders differently.
TDIB Mask(int frame, int w = 60, int h = 20) {
  TDIB mask;
  mask.SetSize(w, h, 8);
  // The band covers rows h/4 up to 3h/4 and w/3 columns starting at frame*3, cut at the right
  // edge. For w=60, h=20 and frame 2 that is x from 6 to 25 and y from 5 to 14.
  for (int y = h / 4; y < 3 * h / 4; ++y)
    for (int x = frame * 3; x < frame * 3 + w / 3 && x < w; ++x) mask.ScanLine(y)[x] = 180;
  return mask;
}

// An AVI reader and writer in memory: input frames by number, what was written by position.
class TFakeVideo : public TVideoPort {
 public:
  std::map<std::int64_t, TDIB> input;  // frame number -> mask
  std::int64_t start = 0;
  bool inputOpens = true;
  // -1 means no write fails.
  int failWriteAt = -1;
  bool failClose = false;
  std::vector<TDIB> written;
  TDIB openedWith;
  int outputOpens = 0, outputCloses = 0, outputDiscards = 0, inputOpensCount = 0, inputCloses = 0;
  bool outputOpen = false, inputOpen = false;

  // The picture given at open is kept as a template: every written frame is a copy of it with new
  // bits, so size and palette come from this picture.
  bool OpenOutput(const TDIB* picture, const std::string&) override {
    ++outputOpens;
    openedWith = *picture;
    outputOpen = true;
    return true;
  }
  bool SetFrameRate(std::uint16_t) override { return true; }
  bool WriteFrame(const void* bits, int index) override {
    // Writes are refused while the output is closed and whenever the index is not the count
    // already written. That forces the run to write 0, 1, 2 and so on, with no gap or repeat.
    if (!outputOpen || index != static_cast<int>(written.size())) return false;
    if (index == failWriteAt) return false;
    TDIB frame = openedWith;
    std::memcpy(frame.Bits(), bits, frame.Size());
    written.push_back(frame);
    return true;
  }
  bool CloseOutput() override {
    ++outputCloses;
    outputOpen = false;
    return !failClose;
  }
  void DiscardOutput() override {
    // Adding the bool counts a discard only when the output was actually open.
    outputDiscards += outputOpen;
    outputOpen = false;
  }
  std::string ErrorText() const override { return "Error writing file"; }
  bool OpenInput(const std::string&) override {
    ++inputOpensCount;
    // With inputOpens false the input stays closed, and every later ReadFrame fails.
    inputOpen = inputOpens;
    return inputOpens;
  }
  std::string InputError() const override { return ""; }
  std::int64_t InputStart() const override { return start; }
  // The length is the number of stored frames, not the highest number: frames 5 to 7 give a length
  // of 3.
  std::int64_t InputLength() const override { return static_cast<std::int64_t>(input.size()); }
  bool ReadFrame(std::int64_t index, TDIB& target) override {
    auto it = input.find(index);
    // Erasing a number from input makes that one frame unreadable.
    if (!inputOpen || it == input.end()) return false;
    target = it->second;
    return true;
  }
  bool CloseInput() override {
    ++inputCloses;
    // Returns false when nothing was open, so a second close shows up as a failure.
    const bool was = inputOpen;
    inputOpen = false;
    return was;
  }
};

// Presses Cancel after `cancelAfterRows` rows of frame `cancelFrame`.
class TCancellingHost : public TQuietHost, public TAnimRunHost {
 public:
  // This must be set before a run, because ProcessMessages dereferences it.
  TEngine* engine = nullptr;
  int cancelFrame = -1, cancelAfterRows = 0;
  int frame = -1, rows = 0;
  std::vector<std::string> panel0;
  // frame starts at -1, so the first load makes it 0.
  void FrameLoaded() override { ++frame, rows = 0; }
  void SetRunProgress(int, int) override {}
  void ProcessMessages() override {
    // Only calls made while a render is in progress count as rows. The exact comparison sets the
    // flag once, on the cancelAfterRows-th call of cancelFrame.
    if (frame == cancelFrame && engine->RenderInProgress && ++rows == cancelAfterRows)
      engine->CancelRequested = true;
  }
  void SetStatusText(int panel, const std::string& text) override {
    // Empty texts are skipped, so only the messages actually shown are counted.
    if (panel == 0 && !text.empty()) panel0.push_back(text);
  }
};

class AnimationTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    TStereoParams& p = engine_.Params;
    // A small 90x30 picture with random dots keeps renders quick and needs no texture file.
    p.PWidth = 90, p.PHeight = 30, p.Base = 16, p.PerSent = 100, p.Randm = true;
    host_.engine = &engine_;
    engine_.Host = &host_;
    run_.OutputFile = Path("out.avi");
    run_.Host = &host_;
  }
  // What a fresh render of each mask makes, the generator running on as in the run.
  std::vector<TDIB> Expected(const std::vector<TDIB>& masks, const TBlender* blender = nullptr) {
    // Copying the fixture's params gives this engine the same settings; a null blender renders
    // without blending.
    TEngine engine;
    engine.Params = engine_.Params;
    std::vector<TDIB> out;
    for (const TDIB& m : masks) {
      engine.MaskImage = m;
      RenderCurrentFrame(engine, blender);
      out.push_back(engine.OutputImage);
    }
    return out;
  }
  TAnimInput Sequence(int frames) {
    // The files start at m0000.bmp, and the input is opened from that first name.
    for (int i = 0; i < frames; ++i) WriteBmp(Mask(i), SequenceFileName(Path("m"), i));
    return OpenAnimationInput(engine_, video_, Path("m0000.bmp"));
  }

  TEngine engine_;
  TCancellingHost host_;
  TFakeVideo video_;
  TAnimRun run_;
};

// An identity localizer, so every text compares in English.
std::string KeepEnglish(const std::string& text) { return text; }

// The texts that say AVI keep it for AVI files and name the type of every other video.
TEST(AnimationTexts, NameTheVideoType) {
  const struct {
    const char* file;
    const char* info;
    const char* done;
    const char* unreadable;
  } cases[] = {
      {"a.avi", "AVI file 'a.avi',\n8 x 4, 3 frames", "AVI file was rendered successfully.",
       "cannot be read as a video file"},
      {"a.MP4", "MP4 file 'a.MP4',\n8 x 4, 3 frames", "MP4 file was rendered successfully.",
       "cannot be read as a video of type MP4"},
      {"a.m4v", "MP4 file 'a.m4v',\n8 x 4, 3 frames", "MP4 file was rendered successfully.",
       "cannot be read as a video of type MP4"},
      {"a.webm", "WebM file 'a.webm',\n8 x 4, 3 frames", "WebM file was rendered successfully.",
       "cannot be read as a video of type WebM"},
      {"a.mkv", "MKV file 'a.mkv',\n8 x 4, 3 frames", "MKV file was rendered successfully.",
       "cannot be read as a video of type MKV"},
      {"a.mov", "MOV file 'a.mov',\n8 x 4, 3 frames", "MOV file was rendered successfully.",
       "cannot be read as a video of type MOV"},
      {"a.gif", "GIF file 'a.gif',\n8 x 4, 3 frames", "GIF file was rendered successfully.",
       "cannot be read as a video of type GIF"},
  };
  TDIB mask;
  mask.SetSize(8, 4, 8);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The kind is always Avi here; the type named comes from the extension, ignoring case, and
    // .m4v counts as MP4. Only .avi keeps the general "video file" wording for an unreadable file.
    const TAnimInput input{TAnimInputKind::Avi, c.file, {}, 3};
    EXPECT_EQ(InputInfoText(InputInfoFormat(input, KeepEnglish), input, mask), c.info);
    EXPECT_EQ(AnimResultText(TAnimResult::Done, "in.bmp", c.file, KeepEnglish), c.done);
    EXPECT_EQ(InputErrorReason(TFileError(c.file, "cannot be read as a video file"), KeepEnglish),
              c.unreadable);
  }
  // Reasons other than "no video at all" and texts of no video type stay as they are.
  EXPECT_EQ(InputErrorReason(TFileError("a.webm", "holds no video stream"), KeepEnglish),
            "holds no video stream");
  // For InputFailed, the third argument (the output name) changes nothing here: the texts name AVI
  // or GIF.
  EXPECT_EQ(AnimResultText(TAnimResult::InputFailed, "m0000.bmp", "a.mp4", KeepEnglish),
            "Error opening input AVI.");
  EXPECT_EQ(AnimResultText(TAnimResult::InputFailed, "in.gif", "a.mp4", KeepEnglish),
            "Error opening input GIF.");
  // NoFrames names the output's type.
  EXPECT_EQ(AnimResultText(TAnimResult::NoFrames, "in.gif", "a.webm", KeepEnglish),
            "The input holds no frame: no WebM file was written.");
  // A single frame takes the singular "frame".
  const TAnimInput one{TAnimInputKind::Avi, "b.gif", {}, 1};
  EXPECT_EQ(InputInfoText(InputInfoFormat(one, KeepEnglish), one, mask),
            "GIF file 'b.gif',\n8 x 4, 1 frame");
}

// Opening loads the first mask into MaskImage, which gives 60 x 20 in the info text. After the
// run, MaskFileName names the last frame, and the output is opened once and closed once.
TEST_F(AnimationTest, SequenceFramesAreTheRendersOfTheirMasks) {
  const TAnimInput input = Sequence(4);
  EXPECT_EQ(input.Kind, TAnimInputKind::BmpSequence);
  EXPECT_EQ(input.FrameCount, 4);
  EXPECT_EQ(InputInfoText(InputInfoFormat(input, KeepEnglish), input, engine_.MaskImage),
            "Bitmap file 'm0000.bmp',\n60 x 20, 4 frames");
  const TAnimOutcome outcome = RenderAnimation(engine_, video_, input, run_);
  EXPECT_EQ(outcome.Result, TAnimResult::Done);
  EXPECT_EQ(outcome.FramesWritten, 4);
  EXPECT_EQ(video_.written, Expected({Mask(0), Mask(1), Mask(2), Mask(3)}));
  EXPECT_EQ(engine_.Params.MaskFileName, SequenceFileName(Path("m"), 3));
  EXPECT_EQ(video_.outputOpens, 1);
  EXPECT_EQ(video_.outputCloses, 1);
}

// Upper-case names were read as one frame that was then not found: a 0-frame video "done".
TEST_F(AnimationTest, UpperCaseSequenceRendersEveryFrame) {
  // Upper-case names with the .BMP extension must still count as a three-frame sequence.
  for (int i = 0; i < 3; ++i) WriteBmp(Mask(i), SequenceFileName(Path("TURN"), i, ".BMP"));
  const TAnimInput input = OpenAnimationInput(engine_, video_, Path("TURN0000.BMP"));
  EXPECT_EQ(input.FrameCount, 3);
  const TAnimOutcome outcome = RenderAnimation(engine_, video_, input, run_);
  EXPECT_EQ(outcome.Result, TAnimResult::Done);
  EXPECT_EQ(video_.written, Expected({Mask(0), Mask(1), Mask(2)}));
  EXPECT_EQ(engine_.Params.MaskFileName, Path("TURN0002.BMP"));
}

// A run that wrote no frame is never a success, and opens no file that would replace an older one.
TEST_F(AnimationTest, RunWithoutFramesFailsAndWritesNoFile) {
  // An AVI with no stored frames has length 0, and a sequence whose first file was deleted after
  // opening has nothing left to read.
  const auto emptyAvi = [this] { return OpenAnimationInput(engine_, video_, Path("in.avi")); };
  const auto goneSequence = [this] {
    const TAnimInput input = Sequence(2);
    std::filesystem::remove(Path("m0000.bmp"));
    return input;
  };
  for (const auto& open : {std::function<TAnimInput()>(emptyAvi), std::function<TAnimInput()>(goneSequence)}) {
    // A fresh fake for each case, so the counters start at zero.
    video_ = TFakeVideo();
    const TAnimOutcome outcome = RenderAnimation(engine_, video_, open(), run_);
    EXPECT_EQ(outcome.Result, TAnimResult::NoFrames);
    EXPECT_EQ(outcome.FramesWritten, 0);
    EXPECT_EQ(video_.outputOpens, 0);
    // The one-argument AnimResultText must not give the success text for NoFrames.
    EXPECT_STRNE(AnimResultText(outcome.Result), AnimResultText(TAnimResult::Done));
  }
}

TEST_F(AnimationTest, AviStartingLaterIsReadFromItsStartAndWrittenFromZero) {
  // Frames are stored under 5 to 7. The fake accepts writes only from index 0, so a Done result
  // proves the output was written from 0.
  video_.start = 5;
  for (int i = 0; i < 3; ++i) video_.input[5 + i] = Mask(i);
  const TAnimInput input = OpenAnimationInput(engine_, video_, Path("in.avi"));
  EXPECT_EQ(input.FrameCount, 3);
  EXPECT_EQ(engine_.MaskImage, Mask(0));  // the first frame, not frame 0
  const TAnimOutcome outcome = RenderAnimation(engine_, video_, input, run_);
  EXPECT_EQ(outcome.Result, TAnimResult::Done);
  EXPECT_EQ(video_.written, Expected({Mask(0), Mask(1), Mask(2)}));
  EXPECT_EQ(video_.inputCloses, 2);  // after the load, after the run
}

// A circle at full volume over each written frame; the inequality below proves the blending
// changed the output.
TEST_F(AnimationTest, BlendingIsLaidOverEveryFrame) {
  TBlender blender;
  blender.Preview = false;
  blender.Effect = TBlender::kCircle;
  blender.Volume = 100;
  run_.Blender = &blender;
  const TAnimInput input = Sequence(2);
  RenderAnimation(engine_, video_, input, run_);
  ASSERT_EQ(video_.written.size(), 2u);
  EXPECT_EQ(video_.written, Expected({Mask(0), Mask(1)}, &blender));
  EXPECT_NE(video_.written, Expected({Mask(0), Mask(1)}));
  // The blending status text appears once per frame.
  EXPECT_EQ(std::count(host_.panel0.begin(), host_.panel0.end(), "Applying blending..."), 2);
}

// A cancel during a frame's render ends that render early; the part rendered is the last frame.
TEST_F(AnimationTest, CancelInTheMiddleWritesThePartlyRenderedFrameLast) {
  // The cancel fires on the tenth row callback of frame 2, so frames 0 and 1 are complete and
  // frame 2 is partial.
  const TAnimInput input = Sequence(5);
  host_.cancelFrame = 2;
  host_.cancelAfterRows = 10;
  const TAnimOutcome outcome = RenderAnimation(engine_, video_, input, run_);
  EXPECT_EQ(outcome.Result, TAnimResult::Cancelled);
  // The run clears the cancel flag once the cancel has been handled.
  EXPECT_FALSE(engine_.CancelRequested);
  ASSERT_EQ(video_.written.size(), 3u);
  const std::vector<TDIB> full = Expected({Mask(0), Mask(1), Mask(2)});
  EXPECT_EQ(video_.written[1], full[1]);
  const TDIB& part = video_.written[2];
  EXPECT_NE(part, full[2]);
  // The rows rendered before the cancel are those of the full render.
  int same = 0;
  // Counts the leading scan lines that equal the full render; at least 3 and fewer than all shows
  // the frame stopped partway.
  while (same < part.Height() &&
         std::memcmp(part.ScanLine(same), full[2].ScanLine(same), part.WidthBytes()) == 0)
    ++same;
  EXPECT_GE(same, 3);
  EXPECT_LT(same, part.Height());
  // A cancelled run closes its file normally rather than discarding it.
  EXPECT_EQ(video_.outputCloses, 1);
}

TEST_F(AnimationTest, FailuresStopTheRunAndCloseTheFiles) {
  struct Case {
    const char* what;
    bool inputOpens;
    int failWriteAt;
    bool missingFrame;
    bool failClose;
    TAnimResult result;
    int written;
    // In the first two rows frame 1 fails and frame 0 is kept. A write or read failure discards
    // the file, a failed open touches no output, and a failed final close still counts as a close
    // and reports WriteFailed.
    int closes, discards;  // a failed run keeps no partial file
  } cases[] = {
      {"write fails", true, 1, false, false, TAnimResult::WriteFailed, 1, 0, 1},
      {"frame cannot be read", true, -1, true, false, TAnimResult::WriteFailed, 1, 0, 1},
      {"input cannot be opened", false, -1, false, false, TAnimResult::InputFailed, 0, 0, 0},
      {"end of file cannot be written", true, -1, false, true, TAnimResult::WriteFailed, 3, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    video_ = TFakeVideo();
    for (int i = 0; i < 3; ++i) video_.input[i] = Mask(i);
    // Opening happens while the fake still opens and reads everything, so the flags set next
    // affect only the run.
    const TAnimInput input = OpenAnimationInput(engine_, video_, Path("in.avi"));
    video_.inputOpens = c.inputOpens;
    video_.failWriteAt = c.failWriteAt;
    video_.failClose = c.failClose;
    if (c.missingFrame) video_.input.erase(1);
    const TAnimOutcome outcome = RenderAnimation(engine_, video_, input, run_);
    EXPECT_EQ(outcome.Result, c.result);
    EXPECT_EQ(static_cast<int>(video_.written.size()), c.written);
    EXPECT_EQ(outcome.ReadFailed, c.missingFrame);
    // Every case must end with both the input and the output closed.
    EXPECT_FALSE(video_.inputOpen);
    EXPECT_FALSE(video_.outputOpen);
    EXPECT_EQ(video_.outputCloses, c.closes);
    EXPECT_EQ(video_.outputDiscards, c.discards);
  }
  // A default TAnimInput names nothing, so the run reports NoInput.
  EXPECT_EQ(RenderAnimation(engine_, video_, TAnimInput(), run_).Result, TAnimResult::NoInput);
}

TEST_F(AnimationTest, UnreadableSequenceFrameThrowsWithTheFilesClosed) {
  const TAnimInput input = Sequence(3);
  // Frame 1 becomes a file with a BMP signature but nothing valid after it, so the run throws
  // after writing frame 0.
  std::ofstream(SequenceFileName(Path("m"), 1), std::ios::trunc) << "BM broken";
  EXPECT_THROW(RenderAnimation(engine_, video_, input, run_), TFileError);
  EXPECT_EQ(video_.written.size(), 1u);
  EXPECT_FALSE(video_.outputOpen);
  EXPECT_EQ(video_.outputDiscards, 1) << "the half-written file is not kept";
}

// 8-bit stereograms: the stream's palette is the first stereogram's, not an empty picture's.
TEST_F(AnimationTest, EightBitOutputOpensWithTheStereogramsPalette) {
  // The palette given when the stream opens must already be that of the first rendered stereogram.
  engine_.Params.BitRate = 8;
  const TAnimInput input = Sequence(2);
  RenderAnimation(engine_, video_, input, run_);
  ASSERT_EQ(video_.written.size(), 2u);
  EXPECT_EQ(video_.openedWith.ColorTable(), Expected({Mask(0)})[0].ColorTable());
}

// Random dots without a gradient draw a new palette each frame; the file has one palette, so the
// later frames are moved onto it and keep their colours.
TEST_F(AnimationTest, EightBitFramesKeepTheirColoursInTheStreamPalette) {
  TStereoParams& p = engine_.Params;
  // Without a gradient, each frame draws its own palette, as the check of frames 0 and 1 shows.
  // Comparing PixelColor, not palette indexes, proves each pixel keeps its colour in the shared
  // palette.
  p.BitRate = 8, p.UseGradient = false;
  p.Colors = {MakeColor(255, 0, 0), MakeColor(0, 255, 0), MakeColor(0, 0, 255)};
  const TAnimInput input = Sequence(3);
  RenderAnimation(engine_, video_, input, run_);
  const std::vector<TDIB> expected = Expected({Mask(0), Mask(1), Mask(2)});
  ASSERT_EQ(video_.written.size(), 3u);
  EXPECT_NE(expected[1].ColorTable(), expected[0].ColorTable());
  for (int f = 0; f < 3; ++f)
    for (int y = 0; y < expected[f].Height(); ++y)
      for (int x = 0; x < expected[f].Width(); ++x)
        ASSERT_EQ(video_.written[f].PixelColor(x, y), expected[f].PixelColor(x, y)) << f;
}

TEST_F(AnimationTest, LoadErrorsNameTheFileAndLeaveTheMask) {
  // Mask(7) is set first, so an unchanged mask after each failed load proves the load never
  // replaced it.
  engine_.MaskImage = Mask(7);
  WriteBmp(Mask(0), Path("shot.bmp"));
  video_.inputOpens = false;
  // shot.bmp exists but lacks the 0000 numbering. With inputOpens false, gone.avi goes through the
  // video port and still reports the missing file.
  const std::pair<std::string, std::string> cases[] = {
      {Path("m.png"), "Unsupported file type"},
      {Path("shot.bmp"), "First bitmap in sequence must be named like: \"NAME0000.bmp\""},
      {Path("gone0000.bmp"), "file not found"},
      {Path("gone.avi"), "file not found"},
  };
  for (const auto& [file, reason] : cases) {
    try {
      OpenAnimationInput(engine_, video_, file);
      ADD_FAILURE() << file;
    } catch (const TFileError& e) {
      EXPECT_EQ(e.FileName(), file);
      EXPECT_EQ(e.Reason(), reason);
    }
    EXPECT_EQ(engine_.MaskImage, Mask(7));
  }
}

// Every call to the hosts comes from the thread that started the run, though frames are read and
// written beside it.
class TThreadRecordingHost : public TRenderHost, public TAnimRunHost {
 public:
  // Every host call records the calling thread's id.
  std::vector<std::thread::id> callers;
  void SetStatusText(int, const std::string&) override { Note(); }
  void SetProgress(int) override { Note(); }
  void ProcessMessages() override { Note(); }
  void LockCommands(bool) override { Note(); }
  void ShowPreview() override { Note(); }
  bool AnimationDialogOpen() const override { return true; }
  std::string Localize(const std::string& text) override {
    Note();
    return text;
  }
  void SetRunProgress(int, int) override { Note(); }
  void FrameLoaded() override { Note(); }

 private:
  void Note() { callers.push_back(std::this_thread::get_id()); }
};

TEST_F(AnimationTest, HostCallsStayOnTheCallingThread) {
  const TAnimInput input = Sequence(4);
  TThreadRecordingHost host;
  engine_.Host = &host;
  run_.Host = &host;
  EXPECT_EQ(RenderAnimation(engine_, video_, input, run_).Result, TAnimResult::Done);
  // Four frames produce more than 8 calls, so the check below covers a real run.
  ASSERT_GT(host.callers.size(), 8u);
  // Every recorded id must be the test's own thread.
  EXPECT_EQ(std::count(host.callers.begin(), host.callers.end(), std::this_thread::get_id()),
            static_cast<long>(host.callers.size()));
}

// Reading ahead and writing behind change nothing of what a failed or cancelled run reports.
TEST_F(AnimationTest, PipelineReportsAsOneFrameAtATime) {
  struct Case {
    const char* what;
    int failWriteAt;
    int missingFrame;
    int cancelFrame;
  } cases[] = {
      {"first write fails", 0, -1, -1},        {"middle write fails", 2, -1, -1},
      {"last write fails", 4, -1, -1},         {"first frame unreadable", -1, 0, -1},
      {"frame unreadable", -1, 3, -1},         {"cancel in the first frame", -1, -1, 0},
      {"cancel in the last frame", -1, -1, 4}, {"cancel, then the write fails", 2, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TAnimOutcome outcomes[2];
    std::vector<TDIB> written[2];
    for (bool pipelined : {false, true}) {
      TEngine engine;
      engine.Params = engine_.Params;
      TCancellingHost host;
      host.engine = &engine;
      host.cancelFrame = c.cancelFrame;
      // Combined with a cancelFrame, one row is enough: the cancel fires on that frame's first row
      // callback.
      host.cancelAfterRows = 1;
      engine.Host = &host;
      TFakeVideo video;
      for (int i = 0; i < 5; ++i) video.input[i] = Mask(i);
      const TAnimInput input = OpenAnimationInput(engine, video, Path("in.avi"));
      video.failWriteAt = c.failWriteAt;
      // For -1, erase finds no key and removes nothing.
      video.input.erase(c.missingFrame);
      // The copy keeps the fixture's output file and other settings; only the host and the
      // pipelining switch change.
      TAnimRun run = run_;
      run.Host = &host;
      run.Pipelined = pipelined;
      // Indexing by the bool puts the one-frame-at-a-time run in [0] and the pipelined run in [1].
      outcomes[pipelined] = RenderAnimation(engine, video, input, run);
      written[pipelined] = video.written;
      EXPECT_FALSE(video.outputOpen || video.inputOpen);
    }
    EXPECT_EQ(outcomes[1].Result, outcomes[0].Result);
    EXPECT_EQ(outcomes[1].FramesWritten, outcomes[0].FramesWritten);
    EXPECT_EQ(outcomes[1].FailedFrame, outcomes[0].FailedFrame);
    EXPECT_EQ(outcomes[1].ReadFailed, outcomes[0].ReadFailed);
    EXPECT_EQ(outcomes[1].Reason, outcomes[0].Reason);
    EXPECT_EQ(written[1], written[0]);
  }
}

TEST(AnimationPreview, MaskFitsThePreviewCentred) {
  // The mask (last two sizes) is scaled to fit the preview (first two sizes) and centred. For
  // 640x480 the scale is 143/640, which gives a height of 107 and a top of (111-107)/2 = 2. For
  // 100x200 the scale is 111/200, which gives a width of 55 and a left of (143-55)/2 = 44. An
  // empty mask gives an empty rect.
  EXPECT_EQ(PreviewPlacement(143, 111, 640, 480), (TFitRect{0, 2, 143, 107}));
  EXPECT_EQ(PreviewPlacement(143, 111, 100, 200), (TFitRect{44, 0, 55, 111}));
  EXPECT_EQ(PreviewPlacement(143, 111, 143, 111), (TFitRect{0, 0, 143, 111}));
  EXPECT_EQ(PreviewPlacement(143, 111, 0, 0), TFitRect());
}

TEST(AnimationText, LengthRightAlignsTwoDecimals) {
  // The length is frames divided by frame rate: 250/25 = 10.00 s and 1/3 = 0.33, right-aligned by
  // the format's field width.
  EXPECT_EQ(LengthText(kLengthFormat, 250, 25), "AVI file length:    10.00 s");
  EXPECT_EQ(LengthText(kLengthFormat, 0, 25), "AVI file length:     0.00 s");
  EXPECT_EQ(LengthText("%8.2f sec, 100%", 1, 3), "    0.33 sec, 100%");
}

}  // namespace
