# Copyright the RX4160A project contributors; licensed under the MIT licence.
"""PyVISA's standard (ctypes) backend drives librxvisa.so: an independent client of its ABI.

Usage: pyvisa_test.py <path of librxvisa.so> <normal|sanitized>
"""
import sys

SKIP = 77


def main():
    library, mode = sys.argv[1], sys.argv[2]
    if mode == "sanitized":
        print("SKIPPED: the sanitized librxvisa.so cannot be loaded into an interpreter that is not "
              "built with the sanitizers; the normal build runs this test")
        return SKIP
    try:
        import pyvisa
        from pyvisa import constants
    except ImportError:
        print("SKIPPED: PyVISA is not installed (apt-get install python3-pyvisa)")
        return SKIP

    rm = pyvisa.ResourceManager(library)
    resources = rm.list_resources()
    assert resources == ("VXI0::0::INSTR", "VXI0::24::INSTR"), resources
    assert rm.list_resources("?*VXI[0-9]*::?*INSTR{VI_ATTR_VXI_LA != 0}") == ("VXI0::24::INSTR",)

    info = rm.resource_info("vxi0::24")
    assert info.resource_name == "VXI0::24::INSTR", info
    assert info.interface_type == constants.InterfaceType.vxi, info

    # PyVISA takes a VXI instrument for register-based; this one is message-based.
    dmm = rm.open_resource("VXI0::24::INSTR",
                           resource_pyclass=pyvisa.resources.MessageBasedResource)
    dmm.timeout = 3000
    assert dmm.timeout == 3000
    dmm.read_termination = "\n"
    dmm.write_termination = "\n"
    assert dmm.get_visa_attribute(constants.VI_ATTR_SLOT) == 2
    assert dmm.get_visa_attribute(constants.VI_ATTR_VXI_LA) == 24
    assert dmm.get_visa_attribute(constants.VI_ATTR_INTF_NUM) == 0

    idn = dmm.query("*IDN?")
    fields = idn.split(",")
    assert len(fields) == 4 and fields[1] == "RX4160A", idn

    dmm.write("*ESE 36")
    assert int(dmm.query("*ESE?")) == 36

    # A raw read in small pieces: PyVISA loops while the library reports the count reached.
    dmm.write("*IDN?")
    dmm.chunk_size = 5
    assert dmm.read() == idn

    stb = dmm.read_stb()
    assert 0 <= stb <= 255, stb
    dmm.clear()

    dmm.timeout = 50
    dmm.write("*IDN?")
    dmm.clear()
    try:
        dmm.read()
    except pyvisa.errors.VisaIOError as error:
        assert error.error_code == constants.StatusCode.error_timeout, error
    else:
        raise AssertionError("a cleared query still answered")

    # Service requests: waited for, and delivered to a handler on a thread of the library.
    dmm.timeout = 3000
    dmm.write("*CLS;*SRE 16")
    dmm.enable_event(constants.EventType.service_request, constants.EventMechanism.queue)
    dmm.write("*IDN?")
    # wait_for_srq is PyVISA's for GPIB instruments, written over the generic event calls.
    pyvisa.resources.GPIBInstrument.wait_for_srq(dmm, 3000)
    assert dmm.read_stb() & 0x10 == 0x10
    assert dmm.read() == idn

    import threading
    called = threading.Event()
    seen = []

    def on_request(session, event_type, context, user_handle):
        seen.append((event_type, threading.get_ident()))
        called.set()
        return constants.StatusCode.success

    dmm.install_handler(constants.EventType.service_request, on_request)
    dmm.enable_event(constants.EventType.service_request, constants.EventMechanism.handler)
    dmm.write("*IDN?")
    assert called.wait(3), "the handler was not called"
    assert seen[0][0] == constants.EventType.service_request, seen
    assert seen[0][1] != threading.get_ident(), seen
    dmm.disable_event(constants.EventType.service_request, constants.EventMechanism.all)
    dmm.uninstall_handler(constants.EventType.service_request, on_request)
    assert dmm.read() == idn

    dmm.close()
    rm.close()
    print("PyVISA drove the library: list, open, write, read, query, status byte, clear, time-out, "
          "service requests waited for and handled")
    return 0


if __name__ == "__main__":
    sys.exit(main())
