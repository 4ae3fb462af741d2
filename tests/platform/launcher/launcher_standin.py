#!/usr/bin/python3
"""A stand-in for the desktop launcher's RPC service, for the launcher client's tests.

Listens on a Unix stream socket, decodes every bind and request with impacket's rpcrt and ndr
structures (a decoder written apart from the client), answers as its mode says, and writes what
it saw to a JSON file: per connection the bytes received, the bind's fields, the request's
header and the nine decoded values. The file is rewritten after every connection and once more
when the stand-in is asked to end (SIGTERM), after it has served the connections still queued. "ready" is written to the ready file once it listens.

Modes (--answer): result (a response whose first stub byte is --result), fault, bind_nak,
close (a bind_ack, then the connection is closed), silent (reads the bind, never answers).
--syntax ndr refuses the NDR64 context; ndr64 accepts every context offered.
"""

import argparse
import json
import os
import signal
import socket
import struct
import sys
import threading

from impacket.dcerpc.v5 import rpcrt
from impacket.dcerpc.v5.dtypes import DWORD, LONG, WSTR
from impacket.dcerpc.v5.ndr import NDRCALL
from impacket.uuid import bin_to_uuidtup

NDR = rpcrt.DCERPC.NDRSyntax
NDR64 = rpcrt.DCERPC.NDR64Syntax
NO_SYNTAX = b"\0" * 20
SYNTAX_NAMES = {NDR: "ndr", NDR64: "ndr64"}


class SetAccountProc(NDRCALL):
    opnum = 0
    structure = (
        ("account", WSTR),
        ("uid", WSTR),
        ("serverName", WSTR),
        ("serverId", LONG),
        ("roleName", WSTR),
        ("roleLevel", LONG),
        ("gamePid", DWORD),
        ("appId", WSTR),
        ("state", DWORD),
    )


TEXTS = ("account", "uid", "serverName", "roleName", "appId")
NUMBERS = ("serverId", "roleLevel", "gamePid", "state")


def recv_exact(conn, n, seen):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            return None
        seen["bytes"] += len(chunk)
        data += chunk
    return data


def read_pdu(conn, seen):
    head = recv_exact(conn, 16, seen)
    if head is None:
        return None
    frag_len = struct.unpack_from("<H", head, 8)[0]
    if frag_len < 16:
        raise ValueError("fragment length %d" % frag_len)
    rest = recv_exact(conn, frag_len - 16, seen)
    if rest is None:
        return None
    return head + rest


def header_fields(header):
    return {
        "version": [header["ver_major"], header["ver_minor"]],
        "type": header["type"],
        "flags": header["flags"],
        "representation": header["representation"],
        "frag_len": header["frag_len"],
        "auth_len": header["auth_len"],
        "call_id": header["call_id"],
    }


def decode_bind(data):
    header = rpcrt.MSRPCHeader(data)
    bind = rpcrt.MSRPCBind(header["pduData"])
    items = bind["ctx_items"]
    contexts = []
    for _ in range(bind["ctx_num"]):
        item = rpcrt.CtxItem(items)
        items = items[len(item):]
        abstract = bin_to_uuidtup(item["AbstractSyntax"])
        transfer = bin_to_uuidtup(item["TransferSyntax"])
        contexts.append({
            "id": item["ContextID"],
            "transfer_items": item["TransItems"],
            "abstract": abstract[0].upper(),
            "abstract_version": abstract[1],
            "transfer": transfer[0].upper(),
            "transfer_version": transfer[1],
            "raw_transfer": item["TransferSyntax"],
        })
    record = header_fields(header)
    record.update({
        "max_tfrag": bind["max_tfrag"],
        "max_rfrag": bind["max_rfrag"],
        "assoc_group": bind["assoc_group"],
        "contexts": [{k: v for k, v in c.items() if k != "raw_transfer"} for c in contexts],
    })
    return header, record, contexts


def bind_ack(call_id, contexts, syntax_policy):
    accepted = {}
    results = b""
    for c in contexts:
        ok = c["raw_transfer"] == NDR or (syntax_policy == "ndr64" and c["raw_transfer"] == NDR64)
        item = rpcrt.CtxItemResult()
        if ok:
            item["Result"] = rpcrt.MSRPC_CONT_RESULT_ACCEPT
            item["Reason"] = 0
            item["TransferSyntax"] = c["raw_transfer"]
            accepted[c["id"]] = SYNTAX_NAMES[c["raw_transfer"]]
        else:
            item["Result"] = rpcrt.MSRPC_CONT_RESULT_PROV_REJECT
            item["Reason"] = 2  # proposed transfer syntaxes not supported
            item["TransferSyntax"] = NO_SYNTAX
        results += item.getData()
    ack = rpcrt.MSRPCBindAck()
    ack["type"] = rpcrt.MSRPC_BINDACK
    ack["flags"] = rpcrt.PFC_FIRST_FRAG | rpcrt.PFC_LAST_FRAG
    ack["call_id"] = call_id
    ack["auth_len"] = 0
    ack["max_tfrag"] = 4280
    ack["max_rfrag"] = 4280
    ack["assoc_group"] = 0x1234
    ack["SecondaryAddr"] = "\\PIPE\\lc_serv"
    ack["SecondaryAddrLen"] = len(ack["SecondaryAddr"]) + 1
    ack["Pad"] = b"\0" * ((4 - ((ack["SecondaryAddrLen"] + rpcrt.MSRPCBindAck._SIZE) % 4)) % 4)
    ack["ctx_num"] = len(contexts)
    ack["ctx_items"] = results
    ack["frag_len"] = 0
    ack["frag_len"] = len(ack.getData())
    return ack.getData(), accepted


def bind_nak(call_id):
    nak = rpcrt.MSRPCHeader()
    nak["type"] = rpcrt.MSRPC_BINDNAK
    nak["call_id"] = call_id
    body = rpcrt.MSRPCBindNak()
    body["RejectedReason"] = 4  # protocol version not supported
    nak["pduData"] = body.getData()
    nak["frag_len"] = 16 + len(nak["pduData"])
    return nak.getData()


def answer_pdu(pdu_type, call_id, ctx_id, stub):
    resp = rpcrt.MSRPCRespHeader()
    resp["type"] = pdu_type
    resp["flags"] = rpcrt.PFC_FIRST_FRAG | rpcrt.PFC_LAST_FRAG
    resp["call_id"] = call_id
    resp["ctx_id"] = ctx_id
    resp["alloc_hint"] = len(stub)
    resp["pduData"] = stub
    resp["frag_len"] = 24 + len(stub)
    return resp.getData()


def decode_request(fragments, accepted):
    first = rpcrt.MSRPCRequestHeader(fragments[0])
    stub = b""
    flags = []
    for f in fragments:
        r = rpcrt.MSRPCRequestHeader(f)
        flags.append(r["flags"])
        stub += r["pduData"]
    syntax = accepted.get(first["ctx_id"])
    record = header_fields(first)
    record.update({
        "alloc_hint": first["alloc_hint"],
        "ctx_id": first["ctx_id"],
        "opnum": first["op_num"],
        "fragments": len(fragments),
        "fragment_flags": flags,
        "syntax": syntax,
        "stub_len": len(stub),
    })
    if syntax is None:
        record["error"] = "request on a context that was not accepted"
        return record
    call = SetAccountProc(isNDR64=(syntax == "ndr64"))
    consumed = call.fromString(stub)
    record["consumed"] = consumed
    values = {}
    well_formed = True
    for name in TEXTS:
        field = call.fields[name]
        text = field["Data"]
        count = field.fields["ActualCount"]
        if field.fields["MaximumCount"] != count or field.fields["Offset"] != 0:
            well_formed = False
        if count < 1 or not text.endswith("\0") or len(field.fields["Data"]) != 2 * count:
            well_formed = False
        values[name] = text[:-1] if text.endswith("\0") else text
    for name in NUMBERS:
        values[name] = call[name]
    record["values"] = values
    record["strings_well_formed"] = well_formed
    return record


class StandIn:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.connections = []
        self.threads = []
        self.stopping = False

    def save(self):
        # One writer at a time: the connections' threads share the one temporary file, and a
        # later snapshot must never be replaced by an earlier one.
        with self.lock:
            data = json.dumps({"connections": self.connections}, indent=1, sort_keys=True)
            tmp = self.args.out + ".tmp"
            with open(tmp, "w", encoding="utf-8") as f:
                f.write(data)
            os.replace(tmp, self.args.out)

    def note(self, seen, key, value):
        # A connection's record gains its entries under the lock, so that save() never walks a
        # record another thread is adding to.
        with self.lock:
            seen[key] = value

    def serve(self, conn, index):
        seen = {"index": index, "bytes": 0}
        with self.lock:
            self.connections.append(seen)
        try:
            self.exchange(conn, seen)
        except Exception as e:  # recorded for the test to show
            self.note(seen, "error", "%s: %s" % (type(e).__name__, e))
        finally:
            conn.close()
            self.save()

    def exchange(self, conn, seen):
        data = read_pdu(conn, seen)
        if data is None:
            self.note(seen, "ended", "closed before a PDU")
            return
        header, bind, contexts = decode_bind(data)
        self.note(seen, "bind", bind)
        call_id = header["call_id"]
        mode = self.args.answer
        if mode == "bind_nak":
            conn.sendall(bind_nak(call_id))
        elif mode == "silent":
            while conn.recv(4096):
                pass
            self.note(seen, "ended", "closed by the client")
            return
        else:
            ack, accepted = bind_ack(call_id, contexts, self.args.syntax)
            self.note(seen, "accepted", accepted)
            conn.sendall(ack)
            if mode == "close":
                self.note(seen, "ended", "closed after the bind_ack")
                return
            fragments = []
            while True:
                pdu = read_pdu(conn, seen)
                if pdu is None:
                    self.note(seen, "ended", "closed before the request")
                    return
                fragments.append(pdu)
                if pdu[3] & rpcrt.PFC_LAST_FRAG:
                    break
            request = decode_request(fragments, accepted)
            self.note(seen, "request", request)
            # The record is complete before the answer, so the test can read it as soon as the
            # call returns.
            self.save()
            if mode == "fault":
                answer = answer_pdu(rpcrt.MSRPC_FAULT, request["call_id"], request["ctx_id"],
                                    struct.pack("<LL", 5, 0))  # access denied
            else:
                answer = answer_pdu(rpcrt.MSRPC_RESPONSE, request["call_id"], request["ctx_id"],
                                    bytes([self.args.result, 0, 0, 0]))
            conn.sendall(answer)
        # Until the client closes.
        while True:
            chunk = conn.recv(4096)
            if not chunk:
                break
            seen["bytes"] += len(chunk)
        self.note(seen, "ended", "closed by the client")

    def run(self):
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(self.args.socket)
        server.listen(16)
        server.settimeout(0.05)
        self.save()
        with open(self.args.ready, "w") as f:
            f.write("ready\n")
        index = 0
        while not self.stopping:
            try:
                conn, _ = server.accept()
            except socket.timeout:
                continue
            index = self.dispatch(conn, index)
        # Connections the client made (and maybe closed) before the stop was asked for are
        # still waiting in the listen queue: they are part of what the test looks at.
        server.setblocking(False)
        while True:
            try:
                conn, _ = server.accept()
            except (BlockingIOError, InterruptedError):
                break
            conn.settimeout(2)
            index = self.dispatch(conn, index)
        server.close()
        for t in self.threads:
            t.join(3)
        try:
            os.unlink(self.args.socket)
        except OSError:
            pass
        self.save()

    def dispatch(self, conn, index):
        if self.args.concurrent:
            t = threading.Thread(target=self.serve, args=(conn, index), daemon=True)
            self.threads.append(t)
            t.start()
        else:
            self.serve(conn, index)
        return index + 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--socket", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--ready", required=True)
    parser.add_argument("--syntax", choices=("ndr", "ndr64"), default="ndr64")
    parser.add_argument("--answer", choices=("result", "fault", "bind_nak", "close", "silent"), default="result")
    parser.add_argument("--result", type=int, default=1)
    parser.add_argument("--concurrent", action="store_true")
    args = parser.parse_args()

    standin = StandIn(args)

    def stop(signum, frame):
        standin.stopping = True

    signal.signal(signal.SIGTERM, stop)
    standin.run()


if __name__ == "__main__":
    sys.exit(main())
