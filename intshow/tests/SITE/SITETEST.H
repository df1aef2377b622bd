// The fixture of the site tests: the interrupt list of this folder and the
// sample companion lists, and the resolver the site uses.
#ifndef INTSHOW_TESTS_SITETEST_H
#define INTSHOW_TESTS_SITETEST_H

#include <memory>
#include <string>

#include "SITE.H"

inline void LoadFixture(TSiteLists &Lists) {
  std::string Samples = SAMPLE_DIR;
  TListText Interrupts;
  Interrupts.Load(std::string(FIXTURE_DIR) + "/INTERRUP.LST");
  Lists.SetInterrupts(std::move(Interrupts));
  for (int C = 0; C < COMPANION_COUNT; ++C) {
    TListText Text;
    if (Text.Load(Samples + "/" + COMPANION_LISTS[C].File)) Lists.SetCompanion(C, std::move(Text));
  }
}

inline const TSiteResolver *FixtureResolver() {
  static std::unique_ptr<TSiteResolver> Resolver = MakeSiteResolver();
  return Resolver.get();
}

#endif
