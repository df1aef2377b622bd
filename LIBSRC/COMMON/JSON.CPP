#include "COMMON/JSON.H"

#include <nlohmann/json.hpp>

// Members keep the order they were set in, as a reader of the document
// expects them.
struct TJson::TImpl {
  nlohmann::ordered_json V;
};

TJson::TJson() : Impl(new TImpl) {}
TJson::~TJson() = default;
TJson::TJson(TJson &&) noexcept = default;
TJson &TJson::operator=(TJson &&) noexcept = default;

TJson TJson::Object() {
  TJson J;
  J.Impl->V = nlohmann::ordered_json::object();
  return J;
}

TJson TJson::Array() {
  TJson J;
  J.Impl->V = nlohmann::ordered_json::array();
  return J;
}

TJson TJson::Text(const std::string &Utf8) {
  TJson J;
  J.Impl->V = Utf8;
  return J;
}

TJson TJson::Number(long long N) {
  TJson J;
  J.Impl->V = N;
  return J;
}

TJson TJson::Bool(bool B) {
  TJson J;
  J.Impl->V = B;
  return J;
}

TJson &TJson::Set(const char *Key, TJson Value) {
  Impl->V[Key] = std::move(Value.Impl->V);
  return *this;
}

TJson &TJson::Push(TJson Value) {
  Impl->V.push_back(std::move(Value.Impl->V));
  return *this;
}

std::size_t TJson::Size() const { return Impl->V.size(); }

std::string TJson::Dump(bool Pretty) const {
  return Impl->V.dump(Pretty ? 2 : -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
