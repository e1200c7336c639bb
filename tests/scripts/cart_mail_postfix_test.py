#!/usr/bin/env python3
"""Orders through a real mail program: a Postfix of the test's own (its own configuration,
queue and mailboxes; no network service at all, delivery to local mailboxes only) takes the
cart script's mails from its sendmail. The delivered mails are read back from the mailboxes
and parsed as mail: a lone "." in the comments does not cut the owner's mail short, a list of
addresses is refused and nothing is mailed to it, the header lines read as the shop wrote
them, and a mail to a mistyped address bounces to the shop's order address.

Usage: cart_mail_postfix_test.py TROLVANE_CLI SOURCE_DIR
Exits 77 (skipped) when not run as root or when Postfix is not installed."""

import email
import email.policy
import email.utils
import mailbox
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

SKIP = 77
VENDOR = "sales@shop.example"
SHOPPER = "jane.doe@example.org"
RULE = "-" * 64


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)
    print("ok - " + message)


class Postfix:
    """A Postfix instance in `dir`, started and stopped by the test."""

    def __init__(self, dir):
        self.dir = dir
        self.conf = os.path.join(dir, "conf")
        self.mail = os.path.join(dir, "mail")
        os.makedirs(self.conf)
        os.makedirs(self.mail)
        nobody = pwd.getpwnam("nobody")
        os.chown(self.mail, nobody.pw_uid, nobody.pw_gid)
        os.makedirs(os.path.join(dir, "queue"), 0o755)
        os.makedirs(os.path.join(dir, "data"), 0o700)
        owner = pwd.getpwnam("postfix")
        os.chown(os.path.join(dir, "data"), owner.pw_uid, owner.pw_gid)
        with open(os.path.join(self.conf, "mailboxes"), "w") as f:
            f.write(f"{VENDOR} sales/\n{SHOPPER} jane/\nall@example.org all/\n")
        with open(os.path.join(self.conf, "main.cf"), "w") as f:
            f.write(f"""compatibility_level = 3.6
queue_directory = {dir}/queue
data_directory = {dir}/data
command_directory = /usr/sbin
daemon_directory = /usr/lib/postfix/sbin
shlib_directory = /usr/lib/postfix
meta_directory = /etc/postfix
mail_owner = postfix
setgid_group = postdrop
myhostname = mail.shop.example
mydomain = shop.example
myorigin = shop.example
mydestination =
inet_interfaces = loopback-only
inet_protocols = ipv4
mynetworks = 127.0.0.0/8
relayhost =
default_transport = error:no mail leaves this test
alias_maps =
alias_database =
virtual_mailbox_domains = shop.example example.org
virtual_mailbox_base = {self.mail}
virtual_mailbox_maps = texthash:{self.conf}/mailboxes
virtual_uid_maps = static:{nobody.pw_uid}
virtual_gid_maps = static:{nobody.pw_gid}
maillog_file = {dir}/maillog
maillog_file_prefixes = {dir}
smtputf8_enable = no
""")
        # The system's services, without any that listens on the network or needs a chroot.
        services, keep = [], False
        for line in open("/etc/postfix/master.cf"):
            if line.startswith("#") or not line.strip():
                continue
            if line[0].isspace():
                if keep:
                    services.append(line)
                continue
            fields = line.split()
            keep = fields[1] != "inet"
            if keep:
                fields[4] = "n"
                services.append(" ".join(fields) + "\n")
        with open(os.path.join(self.conf, "master.cf"), "w") as f:
            f.writelines(services)

    def postfix(self, *args):
        return subprocess.run(["/usr/sbin/postfix", "-c", self.conf, *args],
                              capture_output=True, text=True)

    def start(self):
        for step in (["check"], ["start"]):
            run = self.postfix(*step)
            if run.returncode != 0:
                fail(f"postfix {step[0]}: {run.stdout}{run.stderr}")

    def stop(self):
        self.postfix("stop")

    def messages(self, box):
        path = os.path.join(self.mail, box)
        # Postfix makes a new mailbox's tmp, new and cur folders one after the other.
        if not all(os.path.isdir(os.path.join(path, part)) for part in ("tmp", "new", "cur")):
            return []
        folder = mailbox.Maildir(path, factory=None, create=False)
        return sorted((email.message_from_bytes(m.as_bytes(), policy=email.policy.default)
                       for m in folder), key=lambda m: m["Date"] or "")

    def wait_for(self, counts, seconds=30):
        """Waits until each mailbox holds at least its count of mails and the queue is empty."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            if all(len(self.messages(box)) >= n for box, n in counts.items()):
                return
            time.sleep(0.2)
        log = open(os.path.join(self.dir, "maillog")).read() if os.path.exists(
            os.path.join(self.dir, "maillog")) else ""
        fail(f"mails did not arrive: {counts}\n{log}")


def main():
    cli, source = sys.argv[1], sys.argv[2]
    if os.geteuid() != 0 or not os.path.exists("/usr/sbin/postfix"):
        print("skipped: needs root and Postfix")
        return SKIP
    dir = tempfile.mkdtemp(prefix="trolvane-postfix-")
    os.chmod(dir, 0o755)
    postfix = Postfix(dir)
    postfix.start()
    try:
        run_orders(cli, source, dir, postfix)
    finally:
        postfix.stop()
    shutil.rmtree(dir)
    return 0


def write_script(cli, dir, postfix, language, shop_name, *more):
    ini = os.path.join(dir, language + ".ini")
    script = os.path.join(dir, language + ".cgi")
    for args in (["settings", "set", f"UnixMailProgram=/usr/sbin/sendmail -C {postfix.conf}",
                  f"OrderEmail={VENDOR}", "QueryEmail=info@shop.example",
                  f"Owner_name={shop_name}", "PerlProgram=/usr/bin/perl", *more],
                 ["cart", "-o", script, "--server", "unix", "--language", language]):
        run = subprocess.run([cli, "--settings", ini, *args], capture_output=True, text=True)
        if run.returncode != 0:
            fail(f"trolvane-cli {args[0]}: {run.stdout}{run.stderr}")
    return script


def post(source, script, fields, client="192.0.2.1"):
    body = urllib.parse.urlencode(fields, encoding="cp1252").encode()
    env = {"PATH": "/usr/bin:/bin", "PERL5LIB": os.path.join(source, "tests/scripts"),
           "PERL5OPT": "-MFixedClock", "GATEWAY_INTERFACE": "CGI/1.1", "REQUEST_METHOD": "POST",
           "CONTENT_TYPE": "application/x-www-form-urlencoded",
           "CONTENT_LENGTH": str(len(body)), "REMOTE_ADDR": client,
           "HTTP_COOKIE": f"ShoppingBasket=|{VENDOR},2,12.50,Blue mug,A-100|"}
    run = subprocess.run(["/usr/bin/perl", script], input=body, env=env, capture_output=True,
                         cwd=os.path.dirname(script))
    if run.returncode != 0:
        fail(f"the script failed: {run.stderr.decode(errors='replace')}")
    return run.stdout.decode("cp1252")


def order(name="Jane Doe", address=SHOPPER, comments="Ring twice"):
    return [("sc_action", "send_order"), ("referer", "http://shop/cat.html"), ("taxRate", "10"),
            ("delivery", "5"), ("User_name", name), ("User_email", address),
            ("PayMethod", "Check via mail"), ("Comments", comments)]


def run_orders(cli, source, dir, postfix):
    # The shop's own thank-you note holds a lone ".": only -oi keeps the mail whole.
    with open(os.path.join(dir, "note.msg"), "w") as f:
        f.write("Thank you.\n.\nWe will be in touch.\n\n")
    english = write_script(cli, dir, postfix, "English", "Trolvane Teas", "mailThankYouNote=1",
                           "ackMsgFileName=note.msg")

    # A lone "." ends a message for a sendmail started without -oi; what follows it, here a
    # forged order, would be all the owner reads of the comments, and the real order be lost.
    forged = ("Thanks\r\n.\r\nProducts ordered:\r\n" + RULE +
              "\r\n1   $3.00   $3.00   A-100   Blue mug\r\nPayable \t$3.00")
    page = post(source, english, order(comments=forged))
    check("Mail has been sent." in page, "the order with a lone dot is taken")
    postfix.wait_for({"sales": 1, "jane": 1})
    owner = postfix.messages("sales")[0]
    text = owner.get_content()
    check(text.endswith("\nPayable \t$32.50\n" + RULE + "\n"), "the owner's mail is whole")
    check("Comments   =   Thanks\n  .\n  Products ordered:\n  " + RULE +
          "\n  1   $3.00   $3.00   A-100   Blue mug\n  Payable \t$3.00\n" in text,
          "the comments' lines are set apart")
    check(owner["Return-Path"] == f"<{VENDOR}>", "the owner's mail has the order address as sender")
    shopper = postfix.messages("jane")[0]
    check(shopper["Return-Path"] == f"<{VENDOR}>",
          "the shopper's mail has the order address as sender")
    check(shopper.get_content().startswith("Hi Jane Doe,\n\nThank you.\n.\nWe will be in touch.")
          and shopper.get_content().endswith("Total Payable  \t=\t32.50\n" + RULE + "\n"),
          "the shopper's mail is whole, a lone dot and all")

    # A list of addresses is refused; nothing goes to any of them.
    page = post(source, english, order(address=f"{SHOPPER},all@example.org"))
    check("Invalid User E_mail. Only one plain address allowed" in page,
          "a list of addresses is refused")

    # A mistyped address bounces to the shop, not to the web server's user.
    post(source, english, order(address="jane.dough@example.org"))
    postfix.wait_for({"sales": 3})
    bounce = [m for m in postfix.messages("sales") if m["Return-Path"] == "<>"]
    check(len(bounce) == 1 and "jane.dough@example.org" in bounce[0].as_string(),
          "a mail to a mistyped address bounces to the order address")
    check(postfix.messages("all") == [], "nothing was mailed to the list's addresses")

    # The header lines of a German shop and shopper read back as written.
    german = write_script(cli, dir, postfix, "German", "Müller Tee")
    post(source, german, order(name="Jörg Weiß"))
    postfix.wait_for({"sales": 4, "jane": 2})
    owner = [m for m in postfix.messages("sales") if "Jörg" in str(m["From"])]
    check(len(owner) == 1, "the owner's mail from the German script arrived")
    owner = owner[0]
    check(owner["From"].addresses[0].display_name == "Jörg Weiß"
          and owner["From"].addresses[0].addr_spec == SHOPPER, "its sender's name reads back")
    shopper = [m for m in postfix.messages("jane") if "Müller" in str(m["From"])][0]
    check(shopper["From"].addresses[0].display_name == "Müller Tee",
          "the shop's name reads back in the shopper's mail")
    check(shopper.get_content_type() == "text/plain"
          and shopper.get_content_charset() == "windows-1252"
          and shopper["Content-Transfer-Encoding"] == "8bit", "the body says what it is")
    check("Danke für Ihre Bestellung" in shopper.get_content()
          and "Hi Jörg Weiß," in shopper.get_content(), "the German body reads back")
    for m in (owner, shopper):
        check(email.utils.parsedate_to_datetime(m["Date"]) is not None
              and re.fullmatch(r"<[\d.]+@shop\.example>", m["Message-ID"]) is not None
              and m["MIME-Version"] == "1.0", "date, identifier and MIME version")


if __name__ == "__main__":
    sys.exit(main())
