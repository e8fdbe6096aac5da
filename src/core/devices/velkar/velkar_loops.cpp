#include "devices/velkar/velkar_loops.hpp"

#include "devices/velkar/velkar_layout.hpp"
#include "framework/conversion_error.hpp"

namespace vertanum::velkar {
namespace {

const char* const kSecurity = "Охранный";
const char* const kFire = "Пожарный";
const char* const kPassive = "Пассивный";
const char* const kActive = "Активный";
constexpr int kMaxPowerOff = 30;
constexpr int kMaxReadiness = 60;

unsigned ArmingDelay(int loop) {
    return kLoopDelays + 2 * static_cast<unsigned>(loop - 1);
}
unsigned EntryDelay(int loop) {
    return ArmingDelay(loop) + 1;
}

// A number in 1 to `last` (its low byte, as the panel keeps it), or the refusal naming the range.
void StoreSeconds(Edit& e, unsigned address, int last) {
    const auto seconds = static_cast<std::uint8_t>(TrimmedStrToInt(e.text));
    if (seconds < 1 || seconds > last) {
        e.error = std::string(kCheckInputText) + "\rЗначение должно быть в пределах 1-" +
                  std::to_string(last) + ".";
        return;
    }
    e.image.at(address) = seconds;
}

}  // namespace

Row& AddLoopParameters(RowModel& rows, const Image& image, const LoopsVariant& variant,
                       const Steps& step, Pace pace) {
    Row& loops = rows.AddCategory("Parameters_an_train", "Параметры шлейфов");
    step(pace.heading);
    auto add_group = [&](const char* name, const char* caption) -> Row& {
        return rows.AddCategory(name, caption, &loops);
    };
    auto each_loop = [&](auto add_row) {
        for (int n = 1; n <= variant.loops; ++n) add_row(n, Numbered("Шлейф №", n));
        step(pace.row);
    };

    if (variant.security) {
        Row& purposes = add_group("Purposes_an_train", "Назначение шлейфов");
        each_loop([&](int n, std::string caption) {
            AddBitChoice(rows, purposes, Numbered("Naz_sl", n), std::move(caption),
                         BitChoice(kSecurity, kFire), image, kLoopPurposes, n - 1);
        });
    }
    Row& types = add_group("Type_fire_informer", "Тип пожарного извещателя");
    each_loop([&](int n, std::string caption) {
        AddBitChoice(rows, types, Numbered("Typ_iz", n), std::move(caption),
                     BitChoice(kPassive, kActive), image, kDetectorTypes, n - 1);
    });
    AddNumber(rows, &loops, "T_viklsl", "Длительность выключения питания пожарных шлейфов (сек.)",
              NumberItems(1, kMaxPowerOff), image.at(kFireLoopPowerOff));
    Row& readiness = add_group("Time_of_readiness_informer_to_work",
                               "Время готовности извещателя к работе (сек.)");
    each_loop([&](int n, std::string caption) {
        AddNumber(rows, &readiness, Numbered("Zadvklsl", n), std::move(caption),
                  NumberItems(1, kMaxReadiness),
                  image.at(kFireLoopPowerOff + static_cast<unsigned>(n)));
    });
    if (variant.security) {
        const ItemList delays = NoneThenNumbers("Нет задержки", 255);
        Row& arming =
            add_group("Delay_of_production_on_protection", "Задержка постановки на охрану (сек.)");
        each_loop([&](int n, std::string caption) {
            AddByteItem(rows, &arming, Numbered("Zadpost", n), std::move(caption), delays,
                        image.at(ArmingDelay(n)));
        });
        Row& entry = add_group("Delay_on_entry_in_protected_area",
                               "Задержка на вход в охраняемую зону (сек.)");
        each_loop([&](int n, std::string caption) {
            AddByteItem(rows, &entry, Numbered("Zadvxod", n), std::move(caption), delays,
                        image.at(EntryDelay(n)));
        });
    }
    return loops;
}

NamePatterns LoopPatterns(const LoopsVariant& variant) {
    const int loops = variant.loops;
    auto is_loop = [loops](int n) { return n >= 1 && n <= loops; };
    NamePatterns p;
    p.push_back({std::regex("^T_viklsl$"),
                 [](Edit& e) { StoreSeconds(e, kFireLoopPowerOff, kMaxPowerOff); }});
    p.push_back({std::regex("^(Zadvklsl){1}(\\d{1})$"), [is_loop](Edit& e) {
                     const int n = e.Number(2);
                     if (is_loop(n))
                         StoreSeconds(e, kFireLoopPowerOff + static_cast<unsigned>(n),
                                      kMaxReadiness);
                 }});
    if (variant.security) {
        p.push_back({std::regex("^(Naz_sl){1}(\\d{1})$"), [is_loop](Edit& e) {
                         const int n = e.Number(2);
                         if (!is_loop(n)) return;
                         StoreBit(e.image, kLoopPurposes, n - 1, e.text != kSecurity);
                         e.editor.RulesFollowEdit();
                     }});
    }
    p.push_back({std::regex("^(Typ_iz){1}(\\d{1})$"), [is_loop](Edit& e) {
                     const int n = e.Number(2);
                     if (is_loop(n)) StoreBit(e.image, kDetectorTypes, n - 1, e.text != kPassive);
                 }});
    if (variant.security) {
        p.push_back({std::regex("^(Zadpost){1}(\\d{1})$"), [is_loop](Edit& e) {
                         const int n = e.Number(2);
                         if (is_loop(n))
                             e.image.at(ArmingDelay(n)) =
                                 ByteOfNoneOrNumber(e.text, "Нет задержки");
                     }});
        p.push_back({std::regex("^(Zadvxod){1}(\\d{1})$"), [is_loop](Edit& e) {
                         const int n = e.Number(2);
                         if (is_loop(n))
                             e.image.at(EntryDelay(n)) = ByteOfNoneOrNumber(e.text, "Нет задержки");
                     }});
    }
    return p;
}

}  // namespace vertanum::velkar
