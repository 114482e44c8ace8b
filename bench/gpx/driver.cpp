// Streams the points of a GPX file through the binding of bench/gpx's
// sample and prints their count, sums of their values and the peak memory
// of the process; `read` reads the whole document first, for comparison.
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "GpxBinding.h"

namespace {

struct Sums {
  unsigned long long points = 0;
  unsigned long long timeBytes = 0;
  double coordinates = 0;
  double elevations = 0;

  void Add(const gpx::Trkpt& point) {
    ++points;
    timeBytes += point.time.size();
    coordinates += point.lat + point.lon;
    elevations += point.ele;
  }
};

long PeakKibibytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // in KiB on Linux
}

void Print(const char* mode, const Sums& sums, std::size_t tracks) {
  std::printf(
      "%s: points %llu, tracks %zu, time bytes %llu, coordinates %.3f, elevations %.1f, "
      "peak RSS %ld KiB\n",
      mode, sums.points, tracks, sums.timeBytes, sums.coordinates, sums.elevations,
      PeakKibibytes());
}

// Each point also sees its track, the last one read so far.
int Stream(const char* path) {
  Sums sums;
  std::size_t tracks = 0;
  const gpx::Gpx rest =
      gpx::ReadEach<gpx::Trkpt>(path, [&](const gpx::Trkpt& point, const gpx::Gpx& soFar) {
        tracks = soFar.trk.size();
        sums.Add(point);
      });
  Print("stream", sums, rest.trk.size() == tracks ? tracks : 0);
  return 0;
}

int ReadAll(const char* path) {
  const gpx::Gpx document = gpx::Read(path);
  Sums sums;
  for (const gpx::Trk& track : document.trk) {
    for (const gpx::Trkseg& segment : track.trkseg) {
      for (const gpx::Trkpt& point : segment.trkpt) sums.Add(point);
    }
  }
  Print("read", sums, document.trk.size());
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    if (argc == 3 && std::strcmp(argv[1], "stream") == 0) return Stream(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) return ReadAll(argv[2]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "gpx: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr, "usage: gpx stream FILE | gpx read FILE\n");
  return 2;
}
