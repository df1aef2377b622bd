// JSON documents for the programs' machine-readable outputs: a value built
// piece by piece, then written out. Texts are UTF-8.
//
//   TJson Entry = TJson::Object();
//   Entry.Set("title", TJson::Text("EXIT"));
//   Entry.Set("line", TJson::Number(12));
//   TJson All = TJson::Array();
//   All.Push(std::move(Entry));
//   std::string Out = All.Dump();
#ifndef COMMON_JSON_H
#define COMMON_JSON_H

#include <memory>
#include <string>

class TJson {
 public:
  TJson();  // null
  ~TJson();
  TJson(TJson &&) noexcept;
  TJson &operator=(TJson &&) noexcept;
  TJson(const TJson &) = delete;
  TJson &operator=(const TJson &) = delete;

  static TJson Null() { return TJson(); }
  static TJson Object();
  static TJson Array();
  static TJson Text(const std::string &Utf8);
  static TJson Number(long long N);
  static TJson Bool(bool B);

  // An object's member Key (set once per key; the order of the calls is
  // the order written), an array's next element. Value is taken.
  TJson &Set(const char *Key, TJson Value);
  TJson &Push(TJson Value);
  std::size_t Size() const;  // an array's elements, an object's members

  // The document: indented by two blanks a level with Pretty, else on one
  // line; a line end at its end. A byte that is no part of UTF-8 is
  // written as U+FFFD.
  std::string Dump(bool Pretty = true) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl;
};

#endif
