#include "hardware/cable_ports.hpp"

#include <algorithm>

#include "hardware/cable_definition.hpp"
#include "hardware/ftdi_backend.hpp"
#include "hardware/gpio_backend.hpp"
#include "hardware/ppdev_backend.hpp"

namespace vertanum::hardware {

CablePorts::CablePorts(std::vector<std::unique_ptr<PortBackend>> kinds,
                       std::vector<std::string> problems)
    : kinds_(std::move(kinds)), problems_(std::move(problems)) {}

bool CablePorts::Open() {
    if (open_) return true;
    bool any = false;
    for (auto& kind : kinds_) any = kind->Open() || any;
    open_ = any;
    counts_.clear();
    return open_;
}

void CablePorts::Close() {
    for (auto& kind : kinds_) kind->Close();
    counts_.clear();
    selected_ = -1;
    open_ = false;
}

std::int16_t CablePorts::PortCount() {
    counts_.clear();
    int total = 0;
    for (auto& kind : kinds_) {
        counts_.push_back(kind->IsOpen() ? kind->PortCount() : std::int16_t{0});
        total += counts_.back();
    }
    return static_cast<std::int16_t>(std::min(total, 255));
}

void CablePorts::SelectPort(std::uint8_t number) {
    if (counts_.size() != kinds_.size()) PortCount();
    int first = 1;
    selected_ = -1;
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        const int count = counts_[i];
        if (number >= first && number < first + count) {
            selected_ = static_cast<std::ptrdiff_t>(i);
            kinds_[i]->SelectPort(static_cast<std::uint8_t>(number - first + 1));
        } else {
            kinds_[i]->SelectPort(0);  // holds nothing while another kind is in use
        }
        first += count;
    }
}

std::uint16_t CablePorts::BaseAddress() {
    PortBackend* kind = Selected();
    return kind != nullptr ? kind->BaseAddress() : 0;
}

void CablePorts::Init() {
    if (PortBackend* kind = Selected()) kind->Init();
}

void CablePorts::SetPin(std::uint8_t pin, bool level) {
    if (PortBackend* kind = Selected()) kind->SetPin(pin, level);
}

bool CablePorts::GetPin(std::uint8_t pin) {
    PortBackend* kind = Selected();
    return kind != nullptr && kind->GetPin(pin);
}

std::vector<std::string> CablePorts::Problems() const {
    std::vector<std::string> all = problems_;
    for (const auto& kind : kinds_) {
        for (auto& problem : kind->Problems()) all.push_back(std::move(problem));
    }
    return all;
}

std::string CablePorts::SelectedPortProblem() {
    PortBackend* kind = Selected();
    return kind != nullptr ? kind->SelectedPortProblem() : "Порт не выбран.";
}

void CablePorts::LetGo() {
    for (auto& kind : kinds_) kind->LetGo();
}

std::string CablePorts::PortName() {
    PortBackend* kind = Selected();
    return kind != nullptr ? kind->PortName() : std::string();
}

std::string CablePorts::PortKey() {
    PortBackend* kind = Selected();
    return kind != nullptr ? kind->PortKey() : std::string();
}

std::string CablePorts::PortDescription() {
    PortBackend* kind = Selected();
    return kind != nullptr ? kind->PortDescription() : std::string();
}

SpiBytePath* CablePorts::BytePath() {
    PortBackend* kind = Selected();
    return kind != nullptr ? kind->BytePath() : nullptr;
}

std::unique_ptr<PortBackend> MakeCablePorts(const std::string& cable_file) {
    CableFile cables = LoadCableFile(cable_file);
    std::vector<std::unique_ptr<PortBackend>> kinds;
    kinds.push_back(MakePpdevBackend());
    kinds.push_back(std::make_unique<GpioBackend>(cables.Gpio(), MakeLibgpiodLibrary()));
    std::vector<std::string> problems = cables.problems;
    kinds.push_back(
        std::make_unique<FtdiBackend>(std::move(cables), MakeLibftdiLibrary(), kFtdiRescanAfter));
    return std::make_unique<CablePorts>(std::move(kinds), std::move(problems));
}

std::vector<PortListing> ListPorts() {
    std::vector<PortListing> ports;
    const std::int16_t count = GetLPTNumPorts();
    for (int number = 1; number <= count; ++number) {
        SetLPTNumber(static_cast<std::uint8_t>(number));
        ports.push_back({number, GetPortName(), GetPortKey()});
    }
    return ports;
}

int FindPort(const std::string& key) {
    if (key.empty()) return 0;
    for (const PortListing& port : ListPorts()) {
        if (port.key == key) return port.number;
    }
    return 0;
}

}  // namespace vertanum::hardware
