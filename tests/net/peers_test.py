# Copyright the RX4160A project contributors; licensed under the MIT licence.
"""Independent peers against rx4160-sim, over a raw socket and over VXI-11.

Usage: peers_test.py <rx4160-sim> pyvisa-py
       peers_test.py <rx4160-sim> pyvisa-libvisa <path of librxvisa.so> <normal|sanitized>
       peers_test.py <rx4160-sim> lxi
       peers_test.py <rx4160-sim> rpcgen <the client built from rpcgen output>

pyvisa-py looks for the port mapper on the standard port 111 only; the test points it at the
server's own port mapper on a free port. lxi-tools asks port 111 through the system's RPC
library, so its VXI-11 check runs when the server may take that port (as root, when it is
free); its raw-socket check always runs.
"""
import os
import re
import shutil
import signal
import subprocess
import sys

SKIP = 77
IDN = "RX Project,RX4160A,RX41600001,A.02.03"


def _stop_with_parent():
    # A test that is killed takes its server with it.
    import ctypes
    pr_set_pdeathsig = 1
    ctypes.CDLL(None).prctl(pr_set_pdeathsig, signal.SIGTERM)


class Server:
    def __init__(self, program, *args):
        command = [program, "--socket-port", "0", "--vxi11-port", "0", "--abort-port", "0",
                   "--log", os.devnull]
        if "--portmapper-port" not in args:
            command += ["--portmapper-port", "0"]
        self.process = subprocess.Popen(command + list(args), stdout=subprocess.PIPE, text=True,
                                        preexec_fn=_stop_with_parent)
        self.lines = []
        for line in self.process.stdout:
            self.lines.append(line)
            if line.startswith("ready "):
                break
        else:
            raise RuntimeError("rx4160-sim did not start: " + "".join(self.lines))
        text = "".join(self.lines)
        self.socket_port = int(re.search(r"instrument inst0 .*socket=(\d+)", text).group(1))
        self.portmapper_port = int(re.search(r"portmapper port=(\d+)", text).group(1))
        self.core_port = int(re.search(r"vxi11 core=(\d+)", text).group(1))

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        code = self.process.wait(timeout=10)
        assert code == 0, "rx4160-sim exited with %d" % code

    def socket(self):
        return "TCPIP0::127.0.0.1::%d::SOCKET" % self.socket_port

    @staticmethod
    def vxi11():
        return "TCPIP0::127.0.0.1::inst0::INSTR"


def exercise(instrument, status_byte):
    """Identification, a configuration, a measurement with fetch, the error queue, the status
    byte: what any client of the instrument does first."""
    instrument.timeout = 5000
    assert instrument.query("*IDN?").strip() == IDN
    instrument.write("*RST;*CLS")
    instrument.write("CONF:VOLT:DC 10,0.0001")
    conf = instrument.query("CONF?").strip()
    assert conf.startswith('"VOLT +1.000000000E+01'), conf
    instrument.write("INIT")
    reading = float(instrument.query("FETC?"))
    assert abs(reading - 5.0) < 0.01, reading
    instrument.write("BOGUS:COMMAND")
    error = instrument.query("SYST:ERR?").strip()
    assert error.startswith("-113,"), error
    assert instrument.query("SYST:ERR?").strip() == '+0,"No error"'
    instrument.write("*ESE 32;*SRE 32;BOGUS")
    stb = status_byte(instrument)
    assert stb & 0x20, stb


def run_pyvisa(backend, server, socket_stb):
    import pyvisa
    rm = pyvisa.ResourceManager(backend)
    for name, stb in ((server.socket(), socket_stb), (server.vxi11(), lambda i: i.read_stb())):
        instrument = rm.open_resource(name, read_termination="\n", write_termination="\n")
        exercise(instrument, stb)
        instrument.close()
    rm.close()


def pyvisa_py(server):
    try:
        import pyvisa_py.protocols.rpc as rpc
    except ImportError:
        print("SKIPPED: pyvisa-py is not installed (apt-get install python3-pyvisa-py)")
        return SKIP
    rpc.PMAP_PORT = server.portmapper_port
    # pyvisa-py has no serial poll on a socket: the IEEE 488.2 query stands in for it.
    run_pyvisa("@py", server, lambda i: int(i.query("*STB?")))
    print("pyvisa-py talked to rx4160-sim over SOCKET and VXI-11")
    return 0


def pyvisa_libvisa(server, library, mode):
    if mode == "sanitized":
        print("SKIPPED: the sanitized librxvisa.so cannot be loaded into an interpreter that is not "
              "built with the sanitizers; the normal build runs this test")
        return SKIP
    from pyvisa import constants
    os.environ["RXVISA_PORTMAPPER_PORT"] = str(server.portmapper_port)

    def socket_stb(instrument):
        instrument.set_visa_attribute(constants.VI_ATTR_IO_PROT, constants.VI_PROT_4882_STRS)
        return instrument.read_stb()

    run_pyvisa(library, server, socket_stb)
    service_requests(library, server)
    print("PyVISA on librxvisa.so talked to rx4160-sim over SOCKET and VXI-11, and took its "
          "service requests over the VXI-11 interrupt channel")
    return 0


def service_requests(library, server):
    """Service requests over VXI-11: waited for on one session and handled on another, both
    raised by a third session's reply."""
    import threading
    import pyvisa
    from pyvisa import constants
    srq = constants.EventType.service_request
    rm = pyvisa.ResourceManager(library)
    waiter, handled, talker = (rm.open_resource(server.vxi11(), read_termination="\n",
                                                write_termination="\n") for _ in range(3))
    for s in (waiter, handled, talker):
        s.timeout = 5000
    called = threading.Event()
    seen = []

    def on_request(session, event_type, context, user_handle):
        seen.append(event_type)
        called.set()
        return constants.StatusCode.success

    handled.install_handler(srq, on_request)
    handled.enable_event(srq, constants.EventMechanism.handler)
    waiter.enable_event(srq, constants.EventMechanism.queue)
    talker.write("*CLS;*SRE 16")
    talker.write("*IDN?")
    # wait_for_srq is PyVISA's for GPIB instruments, written over the generic event calls.
    pyvisa.resources.GPIBInstrument.wait_for_srq(waiter, 5000)
    assert called.wait(5), "the handler was not called"
    assert seen[0] == srq, seen
    assert talker.read_stb() & 0x10 == 0x10  # its RQS went to the waiter's serial poll
    assert talker.read().strip() == IDN
    handled.disable_event(srq, constants.EventMechanism.all)
    handled.uninstall_handler(srq, on_request)
    for s in (waiter, handled, talker):
        s.close()
    rm.close()


def rpcgen_client(program, client):
    """The interrupt channel against a client built from rpcgen output and libtirpc."""
    server = Server(program)
    result = subprocess.run([client, str(server.core_port)], timeout=60)
    server.stop()
    return result.returncode


def lxi(program):
    if shutil.which("lxi") is None:
        print("SKIPPED: lxi-tools is not installed (apt-get install lxi-tools)")
        return SKIP

    def ask(*args):
        out = subprocess.run(["lxi", "scpi", "-a", "127.0.0.1", "-t", "5"] + list(args),
                             capture_output=True, text=True, timeout=30)
        return out.stdout.strip()

    server = Server(program)
    reply = ask("-r", "-p", str(server.socket_port), "*IDN?")
    assert reply == IDN, reply
    server.stop()
    print("lxi scpi (raw) queried rx4160-sim")
    try:
        server = Server(program, "--portmapper-port", "111")
    except RuntimeError:
        print("SKIPPED: lxi scpi over VXI-11 looks for the port mapper on port 111, which this "
              "test cannot take (not root, or the port is in use)")
        return 0
    reply = ask("*IDN?")
    server.stop()
    assert reply == IDN, reply
    print("lxi scpi (VXI-11) queried rx4160-sim")
    return 0


def main():
    program, peer = sys.argv[1], sys.argv[2]
    if peer == "lxi":
        return lxi(program)
    if peer == "rpcgen":
        return rpcgen_client(program, sys.argv[3])
    server = Server(program)
    try:
        if peer == "pyvisa-py":
            return pyvisa_py(server)
        return pyvisa_libvisa(server, sys.argv[3], sys.argv[4])
    finally:
        server.stop()


if __name__ == "__main__":
    sys.exit(main())
