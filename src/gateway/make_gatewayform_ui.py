#!/usr/bin/python3
"""Writes gatewayform.ui, the designer form of the gateway window.

The form holds more than a thousand lamps whose names follow tables rather than
one pattern, so it is generated from those tables here instead of being drawn by
hand.  Run it after changing a table:  python3 make_gatewayform_ui.py > gatewayform.ui
"""
from xml.sax.saxutils import escape

out = []


def w(line):
    out.append(line)


def s(text, notr=False):
    if text == "":
        return '<string notr="true"></string>' if notr else "<string/>"
    return '<string%s>%s</string>' % (' notr="true"' if notr else "", escape(text))


def prop(name, body):
    return '<property name="%s">%s</property>' % (name, body)


def size(wd, ht):
    return "<size><width>%d</width><height>%d</height></size>" % (wd, ht)


def policy(h, v, hs=0, vs=0):
    return prop("sizePolicy", '<sizepolicy hsizetype="%s" vsizetype="%s"><horstretch>%d</horstretch>'
                '<verstretch>%d</verstretch></sizepolicy>' % (h, v, hs, vs))


BOLD = prop("font", "<font><weight>75</weight><bold>true</bold></font>")
NORMAL = prop("font", "<font><weight>50</weight><bold>false</bold></font>")


def buddy(name):
    return prop("buddy", "<cstring>%s</cstring>" % name)


def minmax(mn, mx):
    return prop("minimumSize", size(*mn)) + prop("maximumSize", size(*mx))


def item(body, row=None, col=None, rowspan=None, colspan=None):
    if row is None:
        return "<item>%s</item>" % body
    span = ""
    if rowspan is not None:
        span = ' rowspan="%d" colspan="%d"' % (rowspan, colspan)
    return '<item row="%d" column="%d"%s>%s</item>' % (row, col, span, body)


def widget(cls, name, props="", inner=""):
    return '<widget class="%s" name="%s">%s%s</widget>' % (cls, name, props, inner)


def label(name, text=None, notr=False, props=""):
    t = prop("text", s(text, notr)) if text is not None else ""
    return widget("QLabel", name, props + t)


def lamp(name, mn=(18, 18), mx=(18, 18), extra=""):
    return widget("Indicator", name, extra + minmax(mn, mx))


def hspacer(name, wd=1, ht=0):
    return ('<spacer name="%s">%s%s<property name="sizeHint" stdset="0">%s</property></spacer>'
            % (name, prop("orientation", "<enum>Qt::Horizontal</enum>"),
               prop("sizeType", "<enum>QSizePolicy::Expanding</enum>"), size(wd, ht)))


def vspacer(name, wd=20, ht=40):
    return ('<spacer name="%s">%s%s<property name="sizeHint" stdset="0">%s</property></spacer>'
            % (name, prop("orientation", "<enum>Qt::Vertical</enum>"),
               prop("sizeType", "<enum>QSizePolicy::Expanding</enum>"), size(wd, ht)))


def layout(cls, name, items, attrs="", props=""):
    return '<layout class="%s" name="%s"%s>%s%s</layout>' % (cls, name, attrs, props, "".join(items))


ALIGN_RIGHT = prop("alignment", "<set>Qt::AlignRight|Qt::AlignVCenter</set>")
ALIGN_CENTER = prop("alignment", "<set>Qt::AlignCenter</set>")


# ---------------------------------------------------------------- Device Parameters
def page_device():
    strip = [item(hspacer("horizontalLayout_21_spacer1"))]
    # The serial number and the software version show "- " (no value) until
    # the device has sent one, as the statistics do.
    pairs = [("label_8", "Device type:", "label_9", "Digital VoIP gateway"),
             ("label_2", "IP address:", "label_3", "192:168:0:5"),
             ("label_4", "S/N:", "label_5", "- "),
             ("label_6", "Software version:", "label_7", "- ")]
    for n, (t, tt, v, vt) in enumerate(pairs, 1):
        tprops = BOLD + policy("Preferred", "Preferred")
        if t == "label_6":
            tprops += minmax((0, 0), (1000, 1000))
        strip.append(item(label(t, tt, props=tprops + buddy(v))))
        strip.append(item(label(v, vt, props=NORMAL + policy("Preferred", "Preferred")
                                + minmax((0, 0), (1000, 1000)))))
        strip.append(item(hspacer("horizontalLayout_21_spacer%d" % (n + 1))))

    stat_max = prop("maximumSize", size(16777215, 20))

    # Each title is its value's buddy: a screen reader reads the value as
    # labelled by its title, whatever order the cells are made in.
    def grid_items(rows, tfont, vfont, extra="", fixed_values=False):
        items = []
        for r, (t, tt, v, vt) in rows:
            items.append((r, 0, label(t, tt, props=tfont + extra + buddy(v))))
            if fixed_values:
                items.append((r, 1, label(v, "-", notr=True, props=vfont + extra + ALIGN_RIGHT)))
            else:
                items.append((r, 1, label(v, vt, props=vfont + extra + ALIGN_RIGHT)))
        return items

    # The designer file keeps the statistics cells in this order; retranslateUi follows it.
    g3 = [(2, 0, label("label52_t", "Fail calls:", props=NORMAL + stat_max + buddy("label52_d"))),
          (0, 1, label("label50_d", "- ", props=BOLD + stat_max + ALIGN_RIGHT)),
          (1, 1, label("label51_d", "- ", props=BOLD + stat_max + ALIGN_RIGHT)),
          (0, 0, label("label50_t", "Success calls:", props=NORMAL + stat_max + buddy("label50_d"))),
          (1, 0, label("label51_t", "Normal calls:", props=NORMAL + stat_max + buddy("label51_d"))),
          (2, 1, label("label52_d", "- ", props=BOLD + stat_max + ALIGN_RIGHT)),
          (3, 1, label("labelUpTime_d", "--:--:--", props=BOLD + stat_max + ALIGN_RIGHT)),
          (3, 0, label("labelUpTime_t", "Up Time:", props=NORMAL + stat_max + buddy("labelUpTime_d")))]
    g3_items = [item(b, r, c) for r, c, b in g3] + [item(vspacer("gridLayout_3_spacer1"), 4, 0)]
    box5 = widget("QGroupBox", "groupBox_5", BOLD + policy("Preferred", "Preferred") + prop("title", s("Statistics")),
                  layout("QGridLayout", "gridLayout_3", g3_items))

    mem = [(0, ("label58_t", "Total Memory:", "label58_d", "- ")),
           (1, ("label59_t", "Used Memory:", "label59_d", "- ")),
           (2, ("label510_t", "Total Memory on SD:", "label510_d", "- ")),
           (3, ("label511_t", "Used Memory on SD:", "label511_d", "- "))]
    box6 = widget("QGroupBox", "groupBox_6", BOLD + prop("title", s("Memory")),
                  layout("QGridLayout", "gridLayout_4",
                         [item(b, r, c) for r, c, b in grid_items(mem, NORMAL, NORMAL)]))
    mc = [(1, ("label513_t", "Media Core 1:", "label513_d", "-")),
          (0, ("label512_t", "Media Core 0:", "label512_d", "-"))]
    box7 = widget("QGroupBox", "groupBox_7", BOLD + prop("title", s("Mediacore")),
                  layout("QGridLayout", "gridLayout_5",
                         [item(b, r, c) for r, c, b in grid_items(mc, NORMAL, "", fixed_values=True)]))
    temp = [(0, ("label514_t", "Media Core 0:", "label514_d", "- ")),
            (1, ("label515_t", "Media Core 1:", "label515_d", "- ")),
            (2, ("label516_t", "Input Air:", "label516_d", "- ")),
            (3, ("label517_t", "CPU temperature:", "label517_d", "- "))]
    box8 = widget("QGroupBox", "groupBox_8", BOLD + prop("title", s("Temperature")),
                  layout("QGridLayout", "gridLayout_6",
                         [item(b, r, c) for r, c, b in grid_items(temp, NORMAL, NORMAL)]))
    eth = [(0, ("label518_t", "LAN 0:", "label518_d", "- ")),
           (1, ("label519_t", "LAN 1:", "label519_d", "- "))]
    box9 = widget("QGroupBox", "groupBox_9", BOLD + prop("title", s("Ethernet")),
                  layout("QGridLayout", "gridLayout_7",
                         [item(b, r, c) for r, c, b in grid_items(eth, NORMAL, "")]))
    row = layout("QHBoxLayout", "horizontalLayout_22", [
        item(box5),
        item(layout("QVBoxLayout", "verticalLayout_2", [item(box6), item(box7)])),
        item(layout("QVBoxLayout", "verticalLayout", [item(box8), item(box9)]))])
    descr = widget("QGroupBox", "groupBox_Descrpt",
                   prop("enabled", "<bool>true</bool>") + policy("Preferred", "Preferred")
                   + prop("minimumSize", size(0, 0)) + BOLD + prop("title", s("Description")),
                   layout("QGridLayout", "gridLayout", [item(label(
                       "label_Descrpt", "TextLabel", props=prop("enabled", "<bool>true</bool>") + NORMAL), 0, 2)]))
    vl = layout("QVBoxLayout", "verticalLayout_3",
                [item(layout("QHBoxLayout", "horizontalLayout_21", strip)), item(row), item(descr),
                 item(vspacer("verticalLayout_3_spacer1", 20, 120))],
                props=prop("spacing", "<number>10</number>") + prop("topMargin", "<number>10</number>"))
    return widget("QWidget", "tab", '<attribute name="title">%s</attribute>' % s("Device Parameters"), vl)


# ---------------------------------------------------------------- E1 Interface
E1_HEADERS = ["label_79", "label_77", "label_78", "label_80", "label_73", "label_76", "label_75", "label_74",
              "label_85", "label_86", "label_84", "label_71", "label_83", "label_81", "label_82", "label_72"]


def page_e1():
    left = prop("alignment", "<set>Qt::AlignLeft|Qt::AlignVCenter</set>")
    legend = [
        (0, "chn1_407", "label_45", "E1 Up", True), (0, "chn1_197", "label_68", "E1 Down (LOSS)", True),
        (0, "chn1_198", "label_167", "D-Channel Up", True), (0, "chn1_405", "label_168", "Not Used", False),
        (1, "chn1_408", "label_70", "E1 Reset", True), (1, "chn1_196", "label_69", "E1 Down (AISS|RAIS)", True),
        (1, "chn1_195", "label_166", "D-Channel Down", True), (1, "chn1_406", "label_165", "Not Installed", False)]
    litems = []
    for i, (r, lp, lb, text, fixed) in enumerate(legend):
        c = (i % 4) * 2
        litems.append(item(lamp(lp), r, c))
        litems.append(item(label(lb, text, notr=fixed, props=NORMAL + left), r, c + 1))
    box = widget("QGroupBox", "groupBox_2", BOLD + prop("title", s("Legend")),
                 layout("QGridLayout", "gridLayout_2", litems))
    gitems = []
    for k, name in enumerate(E1_HEADERS):
        extra = prop("layoutDirection", "<enum>Qt::LeftToRight</enum>") if k == 0 else ""
        gitems.append(item(label(name, str(k), notr=True, props=extra + ALIGN_CENTER), 0, k + 1))
    gitems.append(item(label("label_169", "E1 status:"), 1, 0))
    for k in range(16):
        gitems.append(item(lamp("chnE1_%d" % k), 1, k + 1))
    gitems.append(item(label("label_170", "D-channel status:"), 2, 0))
    for k in range(16):
        gitems.append(item(lamp("chnD_%d" % k), 2, k + 1))
    vl = layout("QVBoxLayout", "verticalLayout_4", [
        item(layout("QHBoxLayout", "horizontalLayout_25",
                    [item(hspacer("horizontalLayout_25_spacer1")), item(box),
                     item(hspacer("horizontalLayout_25_spacer2"))])),
        item(vspacer("verticalLayout_4_spacer1", 0, 1)),
        item(layout("QHBoxLayout", "horizontalLayout_24",
                    [item(hspacer("horizontalLayout_24_spacer1")),
                     item(layout("QGridLayout", "gridLayout_8", gitems)),
                     item(hspacer("horizontalLayout_24_spacer2"))])),
        item(vspacer("verticalLayout_4_spacer2", 0, 5))]
        + [item(vspacer("verticalLayout_4_spacer%d" % n)) for n in range(3, 7)])
    return widget("QWidget", "tab_3", policy("Expanding", "Expanding", 1, 1)
                  + '<attribute name="title">%s</attribute>' % s("E1 Interface"), vl)


# ---------------------------------------------------------------- TDM Interface
TDM_HEADERS_HIGH = ["label_90", "label_94", "label_102", "label_100", "label_97", "label_99", "label_96",
                    "label_92", "label_101", "label_103", "label_98", "label_104", "label_91", "label_93",
                    "label_95", "label_89"]
TDM_ROW0_HIGH = [93, 102, 92, 100, 88, 87, 99, 98, 96, 101, 89, 90, 91, 95, 94, 97]
TDM_ROW_PREFIX = {5: 8, 6: 9, 7: 10, 8: 11, 9: 12, 10: 13, 11: 14, 12: 16, 13: 17, 14: 18, 15: 19}


def tdm_header_name(t):
    return "label_%d" % (29 + t) if t < 16 else TDM_HEADERS_HIGH[t - 16]


def tdm_row_label(s_):
    if s_ == 0:
        return "label_28"
    if s_ <= 11:
        return "label_%d" % (45 + s_)
    return "label_%d" % (46 + s_)


def tdm_lamp_name(s_, t):
    if s_ >= 5:
        return "chn%d_%d" % (TDM_ROW_PREFIX[s_], t)
    if s_ == 0:
        return "chn1_%d" % (28 + t if t < 16 else TDM_ROW0_HIGH[t - 16])
    if s_ == 1:
        return "chn1_%d" % (44 + t if t < 16 else 103 + t - 16)
    if s_ == 2:
        return "chn1_%d" % (60 + t if t < 16 else 119 + t - 16)
    if s_ == 3:
        if t < 11:
            return "chn1_%d" % (76 + t)
        if t < 16:
            return "chn1_%d" % (135 + t - 11)
        return "chn1_%d" % (140 + t - 16)
    return "chn1_%d" % (156 + t)   # stream 4: 156..187


# The lamp grids' gaps: 1 pixel between columns keeps the 39 channels of a DSP
# core (and the 32 timeslots) within the window's first width at the largest
# font; 3 between rows.
LAMP_SPACING = (prop("horizontalSpacing", "<number>1</number>") + prop("verticalSpacing", "<number>3</number>"))
# A one-row legend's gaps (its spacers widen them where there is room).
LEGEND_SPACING = prop("spacing", "<number>3</number>")


def page_tdm():
    legend = []
    texts = ["Idle", "Active", "Block", "Busy", "Sync", "Signal", "Not Used"]
    for n, text in enumerate(texts):
        legend.append(item(lamp("chn1_%d" % (21 + n))))
        legend.append(item(label("label_%d" % (21 + n), text, props=NORMAL)))
        if n < 6:
            legend.append(item(hspacer("horizontalLayout_spacer%d" % (n + 1), 13, 20)))
    box = widget("QGroupBox", "groupBox_3",
                 BOLD + prop("layoutDirection", "<enum>Qt::LeftToRight</enum>")
                 + prop("title", s("Legend")) + prop("alignment", "<set>Qt::AlignLeft|Qt::AlignTop</set>"),
                 layout("QHBoxLayout", "horizontalLayout", legend, props=LEGEND_SPACING))
    pp = policy("Preferred", "Preferred")
    g = []
    for t in range(32):
        g.append(item(label(tdm_header_name(t), str(t), notr=True,
                            props=pp + prop("maximumSize", size(200, 200)) + ALIGN_CENTER), 0, t + 1))
    for s_ in range(16):
        g.append(item(label(tdm_row_label(s_), "PCM-%d" % s_, notr=True,
                            props=pp + minmax((0, 0), (300, 300))), s_ + 1, 0))
        for t in range(32):
            g.append(item(lamp(tdm_lamp_name(s_, t), (18, 18), (200, 200), extra=pp), s_ + 1, t + 1))
    vl = layout("QVBoxLayout", "verticalLayout_6", [
        item(layout("QHBoxLayout", "horizontalLayout_2",
                    [item(hspacer("horizontalLayout_2_spacer1")), item(box),
                     item(hspacer("horizontalLayout_2_spacer2"))])),
        item(vspacer("verticalLayout_6_spacer1", 0, 1)),
        item(layout("QHBoxLayout", "horizontalLayout_3",
                    [item(hspacer("horizontalLayout_3_spacer1")),
                     item(layout("QGridLayout", "gridLayout_9", g, props=LAMP_SPACING)),
                     item(hspacer("horizontalLayout_3_spacer2"))])),
        item(vspacer("verticalLayout_6_spacer2", 0, 1)),
        item(vspacer("verticalLayout_6_spacer3")), item(vspacer("verticalLayout_6_spacer4"))],
        attrs=' stretch="0,1,0,1,0,0"')
    return widget("QWidget", "tabWidgetPage3", policy("Expanding", "Expanding", 1, 1)
                  + '<attribute name="title">%s</attribute>' % s("TDM Interface"), vl)


# ---------------------------------------------------------------- SIP Interface
def page_sip():
    legend = []
    pairs = [(188, "label_57", "Idle"), (189, "label_62", "Active G.711"), (190, "label_63", "Active G.729"),
             (191, "label_64", "Block"), (192, "label_65", "Busy"), (193, "label_66", "Test"),
             (194, "label_67", "Not Used")]
    for n, (lp, lb, text) in enumerate(pairs):
        legend.append(item(lamp("chn1_%d" % lp)))
        legend.append(item(label(lb, text, props=NORMAL)))
        if n < 6:
            legend.append(item(hspacer("horizontalLayout_4_spacer%d" % (n + 1), 13, 20)))
    box = widget("QGroupBox", "groupBox_4",
                 BOLD + prop("title", s("Legend")) + prop("alignment", "<set>Qt::AlignLeft|Qt::AlignVCenter</set>"),
                 layout("QHBoxLayout", "horizontalLayout_4", legend, props=LEGEND_SPACING))
    g = []
    for c in range(39):
        g.append(item(label("label4_%d" % c, str(c), notr=True,
                            props=minmax((0, 0), (300, 300)) + ALIGN_CENTER), 0, c + 1))
    for k in range(12):
        g.append(item(label("label4%d_0" % k, "DSP core-%d" % k, notr=True,
                            props=minmax((0, 0), (300, 300))), k + 1, 0))
        for c in range(39):
            g.append(item(lamp("chn4%d_%d" % (k, c), (18, 18), (200, 200)), k + 1, c + 1))
    vl = layout("QVBoxLayout", "verticalLayout_8", [
        item(layout("QHBoxLayout", "horizontalLayout_6",
                    [item(hspacer("horizontalLayout_6_spacer1")), item(box),
                     item(hspacer("horizontalLayout_6_spacer2"))])),
        item(vspacer("verticalLayout_8_spacer1", 0, 1)),
        item(layout("QHBoxLayout", "horizontalLayout_5",
                    [item(hspacer("horizontalLayout_5_spacer1")),
                     item(layout("QGridLayout", "gridLayout_10", g, props=LAMP_SPACING)),
                     item(hspacer("horizontalLayout_5_spacer2"))])),
        item(vspacer("verticalLayout_8_spacer2", 0, 1)),
        item(vspacer("verticalLayout_8_spacer3")), item(vspacer("verticalLayout_8_spacer4"))],
        attrs=' stretch="0,1,0,1,0,0"')
    return widget("QWidget", "tabWidgetPage4", policy("Expanding", "Expanding", 1, 1)
                  + '<attribute name="title">%s</attribute>' % s("SIP Interface"), vl)


# ---------------------------------------------------------------- lost-connection page
def colour(r, g, b):
    return ('<brush brushstyle="SolidPattern"><color alpha="255"><red>%d</red><green>%d</green>'
            '<blue>%d</blue></color></brush>' % (r, g, b))


def page_lost():
    def group(tag, wt, tx):
        return "<%s><colorrole role=\"WindowText\">%s</colorrole><colorrole role=\"Text\">%s</colorrole></%s>" % (
            tag, colour(*wt), colour(*tx), tag)
    pal = prop("palette", "<palette>%s%s%s</palette>" % (
        group("active", (255, 0, 0), (0, 0, 0)), group("inactive", (255, 0, 0), (0, 0, 0)),
        group("disabled", (120, 120, 120), (120, 120, 120))))
    font = prop("font", "<font><family>MS Shell Dlg 2</family><weight>75</weight><bold>true</bold></font>")
    # The side columns share what the text leaves (their stretch), so the text
    # and the button stand centred at every width without widening the window.
    items = [item(hspacer("gridLayout_11_spacer1", 20, 20), 1, 0, 1, 1),
             item(label("label_87", "Connection to device lost!", props=pal + font), 1, 1, 1, 2),
             item(hspacer("gridLayout_11_spacer2", 20, 20), 1, 3, 1, 1),
             item(widget("QPushButton", "pushButton_4", prop("text", s("Ok"))), 2, 1, 1, 2),
             item(vspacer("gridLayout_11_spacer3", 20, 428), 3, 1, 1, 2),
             item(vspacer("gridLayout_11_spacer4", 20, 40), 0, 1, 1, 2)]
    icon = ("<iconset><normaloff>:/resource/icons8-monitor_red_x-40.png</normaloff>"
            ":/resource/icons8-monitor_red_x-40.png</iconset>")
    return widget("QWidget", "tab_lost_conn",
                  '<attribute name="icon">%s</attribute><attribute name="title"><string/></attribute>' % icon,
                  layout("QGridLayout", "gridLayout_11", items, attrs=' rowstretch="0,0,0,1" columnstretch="1,0,0,1"'))


def icon(path):
    return prop("icon", "<iconset><normaloff>%s</normaloff>%s</iconset>" % (path, path))


def tool_button(name, tip, path):
    return widget("QToolButton", name, policy("Preferred", "Preferred") + prop("toolTip", s(tip))
                  + prop("statusTip", s(tip)) + prop("whatsThis", s(tip)) + prop("text", s("..."))
                  + icon(path))


def main():
    header = layout("QHBoxLayout", "horizontalLayout_10", [
        item(label("label", "Device", props=policy("Preferred", "Preferred") + prop("minimumSize", size(0, 0))
                   + BOLD)),
        item(tool_button("toolButton_confirm", "Confirm all notification events",
                         ":/resource/icons8-подтвердить-40.png")),
        item(tool_button("toolButton_WEB", "WEB interface", ":/resource/icons8-www-40.png"))],
        attrs=' stretch="1,0,0"')
    tabs = widget("QTabWidget", "tabDeviceWidget",
                  NORMAL + prop("styleSheet", s("", True)) + prop("currentIndex", "<number>0</number>")
                  + prop("elideMode", "<enum>Qt::ElideLeft</enum>"),
                  page_device() + page_e1() + page_tdm() + page_sip() + page_lost())
    top = widget("QWidget", "layoutWidget", "",
                 layout("QHBoxLayout", "horizontalLayout_9", [item(tabs)],
                        props="".join(prop(m, "<number>0</number>")
                                      for m in ("leftMargin", "topMargin", "rightMargin", "bottomMargin"))))
    log = widget("QTextEdit", "textEdit", policy("Preferred", "MinimumExpanding", 1, 0)
                 + minmax((0, 0), (16777215, 16777215)) + prop("readOnly", "<bool>true</bool>"))
    splitter = widget("QSplitter", "splitter", prop("orientation", "<enum>Qt::Vertical</enum>")
                      + prop("childrenCollapsible", "<bool>false</bool>"), top + log)
    form = widget("QWidget", "gatewayForm",
                  prop("geometry", "<rect><x>0</x><y>0</y><width>987</width><height>837</height></rect>")
                  # Preferred across: docked in the tab area's scroll area, the
                  # form may be as narrow as its layouts allow, not only as
                  # narrow as it would like to be.
                  + policy("Preferred", "Minimum") + minmax((0, 0), (10000, 10000))
                  + prop("font", "<font><pointsize>10</pointsize></font>")
                  + prop("windowTitle", s("Form")),
                  layout("QVBoxLayout", "verticalLayout_5", [item(header), item(splitter)]))
    # The confirm button's slot matches no signal by name: the form connects it
    # by hand.
    conns = [("toolButton_WEB", "clicked()", "on_formOpenWeb()"),
             ("tabDeviceWidget", "currentChanged(int)", "tabSelected(int)"),
             ("pushButton_4", "clicked()", "sltAcknowlageLostConnGateway()")]
    w('<?xml version="1.0" encoding="UTF-8"?>')
    w('<ui version="4.0">')
    w("<class>gatewayForm</class>")
    w(form)
    w("<customwidgets><customwidget><class>Indicator</class><extends>QWidget</extends>"
      "<header>gateway/indicator.h</header><container>0</container></customwidget></customwidgets>")
    w("<resources/>")
    w("<connections>" + "".join(
        "<connection><sender>%s</sender><signal>%s</signal><receiver>gatewayForm</receiver><slot>%s</slot>"
        "</connection>" % c for c in conns) + "</connections>")
    w("<slots><slot>on_formOpenWeb()</slot><slot>tabSelected(int)</slot>"
      "<slot>sltAcknowlageLostConnGateway()</slot></slots>")
    w("</ui>")
    print("\n".join(out))


main()
