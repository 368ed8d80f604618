// The words the check writes into each configuration block, written out
// here: every field a distinctive value within docs/protocol.md's ranges,
// negative values where a field is signed, the pump bits in patterns that tell
// each bit from its neighbours, calendars that differ from day to day (Sunday
// first), u8 fields with a high byte the controller must keep, and unused
// words that are not 0, since a controller stores every word as sent. What
// is read back must be these words, word for word.
#include "TestVectors.h"

namespace kt41::conform {

namespace {

const std::vector<std::uint16_t> kContourTableWords{
    0x0004, // w0 ContourType 1: heating
    0x0105, // w1 ContourType 2: hot water, u8 with a high byte
    0x0002, // w2 ContourType 3: one make-up feed
    0x0203, // w3 ContourType 4: two make-up feeds, with a high byte
    0x0001, // w4 ConturCtrlMode 1: analog output 1
    0x0002, // w5 ConturCtrlMode 2: analog output 2
    0x0100, // w6 ConturCtrlMode 3: relay, with a high byte
    0x0000, // w7 ConturCtrlMode 4: relay
};

const std::vector<std::uint16_t> kContour1Words{
    0x0007, // w0 dT_low
    0x5A01, // w1 RegulateMode, u8 with a high byte
    0xFFDD, // w2 Tout1 -35
    0xFFE7, // w3 Tout2 -25
    0xFFF1, // w4 Tout3 -15
    0xFFFB, // w5 Tout4 -5
    0x0000, // w6 Tout5 0
    0x0004, // w7 Tout6 4
    0x0008, // w8 Tout7 8
    0x000C, // w9 Tout8 12
    0x005F, // w10 Tin1 95
    0x0058, // w11 Tin2 88
    0x0050, // w12 Tin3 80
    0x0048, // w13 Tin4 72
    0x0040, // w14 Tin5 64
    0x0038, // w15 Tin6 56
    0x0030, // w16 Tin7 48
    0x0028, // w17 Tin8 40
    0x0046, // w18 Tback1 70
    0x0040, // w19 Tback2 64
    0x003A, // w20 Tback3 58
    0x0034, // w21 Tback4 52
    0x002E, // w22 Tback5 46
    0x0028, // w23 Tback6 40
    0x0023, // w24 Tback7 35
    0x001E, // w25 Tback8 30
    0x0008, // w26 Qt_Points 8
    0x008C, // w27 T_alarm_max 140
    0xFFD8, // w28 T_alarm_min -40
    0x005A, // w29 VLV_Max_Up 90
    0x0005, // w30 VLV_Max_Down 5
    0x0302, // w31 VLV_Condition 0x302
    0x0001, // w32 BC_corr_ON 1
    0x0019, // w33 dBC_High 25
    0x000F, // w34 dBC_Low 15
    0x00FA, // w35 P_alarm_max 250
    0x0014, // w36 P_alarm_min 20
    0x000C, // w37 PK 12
    0x0003, // w38 DK 3
    0x0E10, // w39 Cycle 0xe10
    0x0001, // w40 Week_ON_Tlow 1
    0x0000, // w41 Calendar_Tlow Sunday point 1
    0x0006, // w42 Calendar_Tlow Sunday point 2
    0x000C, // w43 Calendar_Tlow Sunday point 3
    0x0018, // w44 Calendar_Tlow Sunday point 4
    0x0001, // w45 Calendar_Tlow Monday point 1
    0x0007, // w46 Calendar_Tlow Monday point 2
    0x000D, // w47 Calendar_Tlow Monday point 3
    0x0019, // w48 Calendar_Tlow Monday point 4
    0x0002, // w49 Calendar_Tlow Tuesday point 1
    0x0008, // w50 Calendar_Tlow Tuesday point 2
    0x000E, // w51 Calendar_Tlow Tuesday point 3
    0x001A, // w52 Calendar_Tlow Tuesday point 4
    0x0003, // w53 Calendar_Tlow Wednesday point 1
    0x0009, // w54 Calendar_Tlow Wednesday point 2
    0x000F, // w55 Calendar_Tlow Wednesday point 3
    0x001B, // w56 Calendar_Tlow Wednesday point 4
    0x0004, // w57 Calendar_Tlow Thursday point 1
    0x000A, // w58 Calendar_Tlow Thursday point 2
    0x0010, // w59 Calendar_Tlow Thursday point 3
    0x001C, // w60 Calendar_Tlow Thursday point 4
    0x0005, // w61 Calendar_Tlow Friday point 1
    0x000B, // w62 Calendar_Tlow Friday point 2
    0x0011, // w63 Calendar_Tlow Friday point 3
    0x001D, // w64 Calendar_Tlow Friday point 4
    0x0006, // w65 Calendar_Tlow Saturday point 1
    0x000C, // w66 Calendar_Tlow Saturday point 2
    0x0012, // w67 Calendar_Tlow Saturday point 3
    0x001E, // w68 Calendar_Tlow Saturday point 4
    0x002D, // w69 pump flags: Pump_ON, Pump_SensWork, Pump_AVR, Pump_Main
    0x0011, // w70 Pump_DelayOn
    0x0017, // w71 Pump_TimeSensWork
    0x0002, // w72 Pump_Reset
    0x05A0, // w73 Pump_PeriodReset
    0x003C, // w74 Tnorm
    0x002D, // w75 Tlow
    0x0037, // w76 Tbc
    0x0028, // w77 Tmin
    0x0001, // w78 Week_ON_Pump
    0x0003, // w79 Calendar_Pump Sunday point 1
    0x0009, // w80 Calendar_Pump Sunday point 2
    0x000F, // w81 Calendar_Pump Sunday point 3
    0x0018, // w82 Calendar_Pump Sunday point 4
    0x0004, // w83 Calendar_Pump Monday point 1
    0x000A, // w84 Calendar_Pump Monday point 2
    0x0010, // w85 Calendar_Pump Monday point 3
    0x0019, // w86 Calendar_Pump Monday point 4
    0x0005, // w87 Calendar_Pump Tuesday point 1
    0x000B, // w88 Calendar_Pump Tuesday point 2
    0x0011, // w89 Calendar_Pump Tuesday point 3
    0x001A, // w90 Calendar_Pump Tuesday point 4
    0x0006, // w91 Calendar_Pump Wednesday point 1
    0x000C, // w92 Calendar_Pump Wednesday point 2
    0x0012, // w93 Calendar_Pump Wednesday point 3
    0x001B, // w94 Calendar_Pump Wednesday point 4
    0x0007, // w95 Calendar_Pump Thursday point 1
    0x000D, // w96 Calendar_Pump Thursday point 2
    0x0013, // w97 Calendar_Pump Thursday point 3
    0x001C, // w98 Calendar_Pump Thursday point 4
    0x0008, // w99 Calendar_Pump Friday point 1
    0x000E, // w100 Calendar_Pump Friday point 2
    0x0014, // w101 Calendar_Pump Friday point 3
    0x001D, // w102 Calendar_Pump Friday point 4
    0x0009, // w103 Calendar_Pump Saturday point 1
    0x000F, // w104 Calendar_Pump Saturday point 2
    0x0015, // w105 Calendar_Pump Saturday point 3
    0x001E, // w106 Calendar_Pump Saturday point 4
    0x0004, // w107 FeedMode
    0x0001, // w108 FeedReset
    0x003C, // w109 VLV_pause
    0x002D, // w110 PMP_timeout
    0x00D2, // w111 DavHigh_Feed1
    0x00B4, // w112 DavLow_Feed1
    0x00CD, // w113 DavHigh_Feed2
    0x00AF, // w114 DavLow_Feed2
    0x0082, // w115 RP_diff
    0xFFF4, // w116 T_action -12
    0x00A0, // w117 RP_diff_max
    0xA55A, // w118 unused, stored as sent
    0x5AA5, // w119 unused, stored as sent
};

const std::vector<std::uint16_t> kContour2Words{
    0x0003, // w0 dT_low
    0x0000, // w1 RegulateMode, u8 with a high byte
    0xFFD3, // w2 Tout1 -45
    0xFFE2, // w3 Tout2 -30
    0xFFEC, // w4 Tout3 -20
    0xFFF6, // w5 Tout4 -10
    0xFFFE, // w6 Tout5 -2
    0x0003, // w7 Tout6 3
    0x0007, // w8 Tout7 7
    0x000F, // w9 Tout8 15
    0x006E, // w10 Tin1 110
    0x0064, // w11 Tin2 100
    0x005A, // w12 Tin3 90
    0x0050, // w13 Tin4 80
    0x0046, // w14 Tin5 70
    0x003C, // w15 Tin6 60
    0x0032, // w16 Tin7 50
    0x002D, // w17 Tin8 45
    0x0050, // w18 Tback1 80
    0x0048, // w19 Tback2 72
    0x0040, // w20 Tback3 64
    0x0038, // w21 Tback4 56
    0x0030, // w22 Tback5 48
    0x0028, // w23 Tback6 40
    0x0022, // w24 Tback7 34
    0x001C, // w25 Tback8 28
    0x0006, // w26 Qt_Points 6
    0x0078, // w27 T_alarm_max 120
    0xFFEC, // w28 T_alarm_min -20
    0x004B, // w29 VLV_Max_Up 75
    0x0008, // w30 VLV_Max_Down 8
    0x0001, // w31 VLV_Condition 1
    0x0000, // w32 BC_corr_ON 0
    0x0028, // w33 dBC_High 40
    0x001E, // w34 dBC_Low 30
    0x00B4, // w35 P_alarm_max 180
    0x002D, // w36 P_alarm_min 45
    0x0007, // w37 PK 7
    0x000B, // w38 DK 11
    0x002D, // w39 Cycle 45
    0x0000, // w40 Week_ON_Tlow 0
    0x0002, // w41 Calendar_Tlow Sunday point 1
    0x000A, // w42 Calendar_Tlow Sunday point 2
    0x0018, // w43 Calendar_Tlow Sunday point 3
    0x0019, // w44 Calendar_Tlow Sunday point 4
    0x0003, // w45 Calendar_Tlow Monday point 1
    0x000B, // w46 Calendar_Tlow Monday point 2
    0x0018, // w47 Calendar_Tlow Monday point 3
    0x001A, // w48 Calendar_Tlow Monday point 4
    0x0004, // w49 Calendar_Tlow Tuesday point 1
    0x000C, // w50 Calendar_Tlow Tuesday point 2
    0x0018, // w51 Calendar_Tlow Tuesday point 3
    0x001B, // w52 Calendar_Tlow Tuesday point 4
    0x0005, // w53 Calendar_Tlow Wednesday point 1
    0x000D, // w54 Calendar_Tlow Wednesday point 2
    0x0018, // w55 Calendar_Tlow Wednesday point 3
    0x001C, // w56 Calendar_Tlow Wednesday point 4
    0x0006, // w57 Calendar_Tlow Thursday point 1
    0x000E, // w58 Calendar_Tlow Thursday point 2
    0x0018, // w59 Calendar_Tlow Thursday point 3
    0x001D, // w60 Calendar_Tlow Thursday point 4
    0x0007, // w61 Calendar_Tlow Friday point 1
    0x000F, // w62 Calendar_Tlow Friday point 2
    0x0018, // w63 Calendar_Tlow Friday point 3
    0x001E, // w64 Calendar_Tlow Friday point 4
    0x0008, // w65 Calendar_Tlow Saturday point 1
    0x0010, // w66 Calendar_Tlow Saturday point 2
    0x0018, // w67 Calendar_Tlow Saturday point 3
    0x001F, // w68 Calendar_Tlow Saturday point 4
    0x0012, // w69 pump flags: Pump_SensProtect, Pump_VarWork
    0x0004, // w70 Pump_DelayOn
    0x0009, // w71 Pump_TimeSensWork
    0x0001, // w72 Pump_Reset
    0x000A, // w73 Pump_PeriodReset
    0x0037, // w74 Tnorm
    0x0028, // w75 Tlow
    0x0032, // w76 Tbc
    0x0023, // w77 Tmin
    0x0000, // w78 Week_ON_Pump
    0x0000, // w79 Calendar_Pump Sunday point 1
    0x0007, // w80 Calendar_Pump Sunday point 2
    0x000E, // w81 Calendar_Pump Sunday point 3
    0x0018, // w82 Calendar_Pump Sunday point 4
    0x0001, // w83 Calendar_Pump Monday point 1
    0x0008, // w84 Calendar_Pump Monday point 2
    0x000E, // w85 Calendar_Pump Monday point 3
    0x0019, // w86 Calendar_Pump Monday point 4
    0x0002, // w87 Calendar_Pump Tuesday point 1
    0x0009, // w88 Calendar_Pump Tuesday point 2
    0x000E, // w89 Calendar_Pump Tuesday point 3
    0x001A, // w90 Calendar_Pump Tuesday point 4
    0x0003, // w91 Calendar_Pump Wednesday point 1
    0x000A, // w92 Calendar_Pump Wednesday point 2
    0x000E, // w93 Calendar_Pump Wednesday point 3
    0x001B, // w94 Calendar_Pump Wednesday point 4
    0x0004, // w95 Calendar_Pump Thursday point 1
    0x000B, // w96 Calendar_Pump Thursday point 2
    0x000E, // w97 Calendar_Pump Thursday point 3
    0x001C, // w98 Calendar_Pump Thursday point 4
    0x0005, // w99 Calendar_Pump Friday point 1
    0x000C, // w100 Calendar_Pump Friday point 2
    0x000E, // w101 Calendar_Pump Friday point 3
    0x001D, // w102 Calendar_Pump Friday point 4
    0x0006, // w103 Calendar_Pump Saturday point 1
    0x000D, // w104 Calendar_Pump Saturday point 2
    0x000E, // w105 Calendar_Pump Saturday point 3
    0x001E, // w106 Calendar_Pump Saturday point 4
    0x0102, // w107 FeedMode
    0x0002, // w108 FeedReset
    0x0000, // w109 VLV_pause
    0x0001, // w110 PMP_timeout
    0x012C, // w111 DavHigh_Feed1
    0x0000, // w112 DavLow_Feed1
    0x0096, // w113 DavHigh_Feed2
    0x004B, // w114 DavLow_Feed2
    0x0000, // w115 RP_diff
    0xFFCE, // w116 T_action -50
    0x012C, // w117 RP_diff_max
    0x0000, // w118 unused, stored as sent
    0xFFFF, // w119 unused, stored as sent
};

const std::vector<std::uint16_t> kContour3Words{
    0x0031, // w0 pump flags: Pump_ON, Pump_VarWork, Pump_Main
    0x001E, // w1 Pump_DelayOn
    0x0001, // w2 Pump_TimeSensWork
    0x0201, // w3 Pump_Reset
    0x02D0, // w4 Pump_PeriodReset
    0x0003, // w5 FeedMode
    0x0002, // w6 FeedReset
    0x000F, // w7 VLV_pause
    0x003C, // w8 PMP_timeout
    0x00F0, // w9 DavHigh_Feed1
    0x00C8, // w10 DavLow_Feed1
    0x00E6, // w11 DavHigh_Feed2
    0x00BE, // w12 DavLow_Feed2
    0x0118, // w13 P_alarm_max
    0x000A, // w14 P_alarm_min
    0x000F, // w15 PK
    0x0000, // w16 DK
    0x000A, // w17 Cycle
    0x005A, // w18 RP_diff
    0xFFE7, // w19 T_action -25
    0x0078, // w20 RP_diff_max
};

const std::vector<std::uint16_t> kContour4Words{
    0x000E, // w0 pump flags: Pump_SensProtect, Pump_SensWork, Pump_AVR
    0x0001, // w1 Pump_DelayOn
    0x001E, // w2 Pump_TimeSensWork
    0x0002, // w3 Pump_Reset
    0x000A, // w4 Pump_PeriodReset
    0x0001, // w5 FeedMode
    0x0000, // w6 FeedReset
    0x003C, // w7 VLV_pause
    0x001E, // w8 PMP_timeout
    0x0064, // w9 DavHigh_Feed1
    0x0032, // w10 DavLow_Feed1
    0x006E, // w11 DavHigh_Feed2
    0x003C, // w12 DavLow_Feed2
    0x0096, // w13 P_alarm_max
    0x0028, // w14 P_alarm_min
    0x0001, // w15 PK
    0x000F, // w16 DK
    0x0258, // w17 Cycle
    0x012C, // w18 RP_diff
    0x0000, // w19 T_action
    0x0000, // w20 RP_diff_max
};

const std::vector<std::uint16_t> kThermometerWords{
    0x0001, // w0 T1 Contour 1
    0x0011, // w1 T1 Func 1, Alarm 1
    0x0002, // w2 T2 Contour 2
    0x0002, // w3 T2 Func 2
    0x0003, // w4 T3 Contours 1 and 2
    0x0013, // w5 T3 Func 3, Alarm 1
    0x0101, // w6 T4 Contour 1, with a high byte
    0x0004, // w7 T4 Func 4
    0x0002, // w8 T5 Contour 2
    0x0015, // w9 T5 Func 5, Alarm 1
    0x0000, // w10 T6 no contour
    0x0006, // w11 T6 Func 6
};

const std::vector<std::uint16_t> kAnalogInputWords{
    0x0001, // w0 P1 Contour 1
    0x0011, // w1 P1 Func 1, Alarm 1
    0x0002, // w2 P2 Contour 2
    0x0002, // w3 P2 Func 2
    0x0003, // w4 P3 Contour 3
    0x0013, // w5 P3 Func 3, Alarm 1
    0x0004, // w6 P4 Contour 4
    0x0007, // w7 P4 Func 7
    0x0640, // w8 MaxVal P1 1600
    0x00FA, // w9 MaxVal P2 250
    0x0064, // w10 MaxVal P3 100
    0xFFFF, // w11 MaxVal P4 65535
};

const std::vector<std::uint16_t> kDeviceWords{
    0x0000, // w0 MBS_speed: the speed in force, set when the check runs
    0x0078, // w1 VLV_stroke1 120
    0x00F0, // w2 VLV_stroke2 240
    0x001E, // w3 VLV_stroke3 30
    0x0258, // w4 VLV_stroke4 600
    0x04D2, // w5 PMP1_time_1 1234
    0x5BA0, // w6 PMP2_time_1 23456
    0x0159, // w7 PMP1_time_2 345
    0xFDE8, // w8 PMP2_time_2 65000
    0x1111, // w9 unused, stored as sent
    0x2222, // w10 unused
    0x3333, // w11 unused
    0x4444, // w12 unused
    0x0001, // w13 NO_M1
    0x0000, // w14 NO_M2
    0x0001, // w15 NO_M3
    0x0001, // w16 NO_M4
    0x0000, // w17 NO_M5
    0x0000, // w18 NO_M6
    0x0001, // w19 NO_M7
    0x0000, // w20 NO_M8
    0x0001, // w21 NO_MP1
    0x0000, // w22 NO_MP2
};

const std::vector<std::uint16_t> kCalibrationWords{
    0x46CB, // w0 K_TERM_1 18123
    0x705D, // w1 K_TERM_2 28765
    0x0101, // w2 Type_T 1, with a high byte
    0x177C, // w3 K_P1 6012
    0x7523, // w4 K_P2 29987
};

} // namespace

const std::vector<BlockVector>& ConfigurationVectors() {
    static const std::vector<BlockVector> vectors{
        {"Contour table", kContourTable, kContourTableWords},
        {"Full contour block", kContour1, kContour1Words},
        {"Full contour block", kContour2, kContour2Words},
        {"Reduced contour block", kContour3, kContour3Words},
        {"Reduced contour block", kContour4, kContour4Words},
        {"Thermometer inputs", kThermometers, kThermometerWords},
        {"4-20 mA inputs", kAnalogInputs, kAnalogInputWords},
        {"Device parameters", kDevice, kDeviceWords},
        {"Calibration", kCalibration, kCalibrationWords},
    };
    return vectors;
}

std::vector<std::uint16_t> GeneralRegisterWords() {
    // 256 distinct words, none 0, none equal to its register number.
    std::vector<std::uint16_t> words(kGeneral.Count);
    for (std::size_t k = 0; k < words.size(); ++k) {
        words[k] = std::uint16_t(0xA5A5u ^ (k * 0x0101u));
    }
    return words;
}

} // namespace kt41::conform
