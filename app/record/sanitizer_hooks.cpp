// Under ThreadSanitizer only: reports from inside FFmpeg's libraries and the encoders they call,
// whose worker threads hand work over through atomic counters in code the sanitizer does not
// see (FFV1's slices reuse a context that one worker filled and another takes next). Every such
// report has a frame inside those libraries.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
  return "race:libavcodec.so\nrace:libavutil.so\nrace:libx264.so\nrace:libvpx.so\n";
}
#endif
