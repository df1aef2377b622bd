// The fixture of the site tests: the interrupt list of this folder and the
// sample companion lists, and the resolver the site uses.
#ifndef INTSHOW_TESTS_SITETEST_H
#define INTSHOW_TESTS_SITETEST_H

#include <memory>
#include <string>

#include "SITE.H"

inline void LoadFixture(TSiteLists &Lists) {
  std::string Samples = SAMPLE_DIR;
  Lists.Interrupts.Load(std::string(FIXTURE_DIR) + "/INTERRUP.LST");
  for (int C = 0; C < COMPANION_COUNT; ++C) {
    TListText Text;
    if (Text.Load(Samples + "/" + COMPANION_LISTS[C].File)) Lists.SetCompanion(C, std::move(Text));
  }
}

inline const TSiteResolver *FixtureResolver() {
  static std::unique_ptr<TResolverChain> Chain;
  if (!Chain) {
    Chain.reset(new TResolverChain);
    Chain->Add(std::unique_ptr<TSiteResolver>(new TCompanionResolver));
    Chain->Add(std::unique_ptr<TSiteResolver>(new TTableResolver));
  }
  return Chain.get();
}

#endif
