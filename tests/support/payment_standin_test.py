#!/usr/bin/python3
"""The payment provider's stand-in answers as the provider documents it, and its signed
notifications are the ones the provider's own library accepts (and refuses when tampered or
stale): stripe.Webhook.construct_event of Debian's python3-stripe.

    payment_standin_test.py STANDIN
"""

import base64
import json
import subprocess
import sys
import threading
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

try:
    import stripe
except ImportError:  # python3-stripe missing: nothing to check against
    sys.exit(77)

KEY = "sk_test_standin"
SECRET = "whsec_standin"
STANDIN = sys.argv.pop(1) if len(sys.argv) > 1 else "tests/support/payment-standin"


class NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args):
        return None


OPENER = urllib.request.build_opener(NoRedirect)


class Receiver(BaseHTTPRequestHandler):
    """The shop's notification address: keeps what arrives, answers 200."""

    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        self.server.received.append((self.path, body, self.headers))
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()


def session_form(amount="1250", quantity="2", currency="eur", order="jane1000"):
    return urllib.parse.urlencode({
        "mode": "payment",
        "line_items[0][price_data][currency]": currency,
        "line_items[0][price_data][unit_amount]": amount,
        "line_items[0][price_data][product_data][name]": "Green tea",
        "line_items[0][quantity]": quantity,
        "line_items[1][price_data][currency]": currency,
        "line_items[1][price_data][unit_amount]": "450",
        "line_items[1][price_data][product_data][name]": "Delivery",
        "line_items[1][quantity]": "1",
        "success_url": "https://shop.example/cart.cgi?sc_action=pay_return&id={CHECKOUT_SESSION_ID}",
        "cancel_url": "https://shop.example/cart.cgi?sc_action=pay_cancel",
        "client_reference_id": order,
        "metadata[order_no]": order,
    }).encode()


class StandinTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.receiver = ThreadingHTTPServer(("127.0.0.1", 0), Receiver)
        cls.receiver.received = []
        threading.Thread(target=cls.receiver.serve_forever, daemon=True).start()
        cls.hook = f"http://127.0.0.1:{cls.receiver.server_address[1]}/cart.cgi?sc_action=pay_notify"
        cls.process = subprocess.Popen(
            [STANDIN, "--stripe-key", KEY, "--stripe-webhook", cls.hook + "&p=stripe",
             "--stripe-webhook-secret", SECRET, "--paypal-client", "client",
             "--paypal-secret", "client-secret", "--paypal-webhook", cls.hook + "&p=paypal",
             "--mollie-key", "test_mollie"], stdout=subprocess.PIPE, text=True)
        cls.base = cls.process.stdout.readline().strip()

    @classmethod
    def tearDownClass(cls):
        cls.process.terminate()
        cls.process.wait()
        cls.receiver.shutdown()

    def setUp(self):
        self.receiver.received.clear()
        self.control("deliver", mode="now")

    def call(self, method, path, body=None, key=KEY, headers=None, auth=None):
        request = urllib.request.Request(self.base + path, data=body, method=method,
                                         headers=dict(headers or {}))
        if auth is None and key is not None:
            auth = "Basic " + base64.b64encode(f"{key}:".encode()).decode()
        if auth is not None:
            request.add_header("Authorization", auth)
        try:
            with OPENER.open(request, timeout=10) as answer:
                return answer.status, answer.headers, answer.read()
        except urllib.error.HTTPError as error:
            return error.code, error.headers, error.read()

    def control(self, name, **fields):
        status, _, _ = self.call("POST", f"/control/{name}",
                                 urllib.parse.urlencode(fields).encode(), key=None)
        self.assertEqual(status, 200, name)

    def create(self, body=None, idempotency_key=None):
        headers = {"Idempotency-Key": idempotency_key} if idempotency_key else {}
        status, _, answer = self.call("POST", "/v1/checkout/sessions", body or session_form(),
                                      headers=headers)
        return status, json.loads(answer)

    def choose(self, session, choice):
        return self.call("POST", f"/pay/{session['id']}",
                         urllib.parse.urlencode({"choice": choice}).encode(), key=None)

    def events(self):
        return [stripe.Webhook.construct_event(body, headers["Stripe-Signature"], SECRET)
                for path, body, headers in self.receiver.received if path.endswith("=stripe")]

    def received(self, provider):
        return [body for path, body, _ in self.receiver.received if path.endswith("=" + provider)]

    def test_create_needs_the_secret_key(self):
        for key in (None, "sk_test_other", ""):
            status, _, answer = self.call("POST", "/v1/checkout/sessions", session_form(), key=key)
            self.assertEqual(status, 401, key)
            self.assertIn("error", json.loads(answer))

    def test_create_and_look_up(self):
        status, session = self.create()
        self.assertEqual(status, 200)
        self.assertEqual((session["amount_total"], session["currency"]), (2 * 1250 + 450, "eur"))
        self.assertEqual(session["metadata"], {"order_no": "jane1000"})
        self.assertEqual((session["status"], session["payment_status"]), ("open", "unpaid"))
        self.assertTrue(session["url"].startswith(self.base + "/pay/"))
        status, _, answer = self.call("GET", f"/v1/checkout/sessions/{session['id']}")
        self.assertEqual((status, json.loads(answer)["id"]), (200, session["id"]))
        status, _, _ = self.call("GET", "/v1/checkout/sessions/cs_test_none")
        self.assertEqual(status, 404)

    def test_refuses_what_the_provider_refuses(self):
        cases = [session_form(amount="12.50"), session_form(quantity="0"),
                 session_form(currency="euro"), session_form().replace(b"mode=payment", b"mode=x")]
        for body in cases:
            status, answer = self.create(body)
            self.assertEqual(status, 400, body)
            self.assertEqual(answer["error"]["type"], "invalid_request_error")

    def test_idempotency_key(self):
        _, first = self.create(idempotency_key="order-jane2000")
        _, again = self.create(idempotency_key="order-jane2000")
        self.assertEqual(first["id"], again["id"])
        status, other = self.create(session_form(amount="1"), idempotency_key="order-jane2000")
        self.assertEqual(status, 400)
        self.assertEqual(other["error"]["type"], "idempotency_error")
        _, fresh = self.create()
        self.assertNotEqual(fresh["id"], first["id"])

    def test_pay_redirects_and_sends_a_notification_the_library_accepts(self):
        _, session = self.create()
        status, _, page = self.call("GET", f"/pay/{session['id']}", key=None)
        self.assertEqual(status, 200)
        for label in (b">Pay<", b">Pay later<", b">Decline<", b">Cancel<"):
            self.assertIn(label, page)
        status, headers, _ = self.choose(session, "pay")
        self.assertEqual(status, 303)
        self.assertEqual(headers["Location"], "https://shop.example/cart.cgi?sc_action=pay_return"
                         f"&id={session['id']}")
        [event] = self.events()
        self.assertEqual(event["type"], "checkout.session.completed")
        self.assertEqual(event["data"]["object"]["payment_status"], "paid")
        self.assertEqual(event["data"]["object"]["amount_total"], 2950)

    def test_delivery_modes(self):
        cases = [("twice", 2, None), ("tampered", 1, stripe.error.SignatureVerificationError),
                 ("stale", 1, stripe.error.SignatureVerificationError), ("never", 0, None)]
        for mode, count, refusal in cases:
            with self.subTest(mode=mode):
                self.receiver.received.clear()
                self.control("deliver", mode=mode)
                _, session = self.create()
                self.choose(session, "pay")
                self.assertEqual(len(self.receiver.received), count)
                if refusal:
                    with self.assertRaises(refusal):
                        self.events()
                else:
                    self.assertEqual(len(self.events()), count)

    def test_held_notifications_wait_for_release(self):
        self.control("deliver", mode="held")
        _, session = self.create()
        self.choose(session, "pay")
        self.assertEqual(self.receiver.received, [])
        self.control("release")
        self.assertEqual([e["type"] for e in self.events()], ["checkout.session.completed"])

    def test_cancel_decline_and_delayed_payments(self):
        _, session = self.create()
        status, _, page = self.choose(session, "decline")
        self.assertEqual(status, 200)
        self.assertIn(b"declined", page)
        status, headers, _ = self.choose(session, "cancel")
        self.assertEqual((status, headers["Location"]),
                         (303, "https://shop.example/cart.cgi?sc_action=pay_cancel"))
        self.assertEqual(self.receiver.received, [])
        for outcome, paid in (("succeeded", "paid"), ("failed", "unpaid")):
            self.receiver.received.clear()
            _, session = self.create()
            self.choose(session, "later")
            self.control("settle", id=session["id"], outcome=outcome)
            first, last = self.events()
            self.assertEqual(first["data"]["object"]["payment_status"], "unpaid")
            self.assertEqual(last["type"], f"checkout.session.async_payment_{outcome}")
            _, _, answer = self.call("GET", f"/v1/checkout/sessions/{session['id']}")
            self.assertEqual(json.loads(answer)["payment_status"], paid)

    def test_the_next_create_fails(self):
        self.control("fail-next", mode="500")
        self.assertEqual(self.create()[0], 500)
        self.assertEqual(self.create()[0], 200)
        self.control("fail-next", mode="timeout", seconds="1.5")
        started = time.monotonic()
        self.assertEqual(self.create()[0], 500)
        self.assertGreaterEqual(time.monotonic() - started, 1.5)
        self.control("fail-next", mode="reset")
        with self.assertRaises((ConnectionError, urllib.error.URLError)):
            self.create()
        self.assertEqual(self.create()[0], 200)


    # --- PayPal ------------------------------------------------------------------------------

    def paypal_token(self):
        auth = "Basic " + base64.b64encode(b"client:client-secret").decode()
        status, _, answer = self.call("POST", "/v1/oauth2/token", b"grant_type=client_credentials",
                                      auth=auth)
        self.assertEqual(status, 200)
        return "Bearer " + json.loads(answer)["access_token"]

    def paypal_order(self, value="29.50", items=(("Green tea", "12.50", "2"),), shipping="4.50",
                     request_id=None, token=None, item_total=None):
        if item_total is None:
            item_total = f"{sum(float(price) * int(qty) for _, price, qty in items):.2f}"
        order = {
            "intent": "CAPTURE",
            "purchase_units": [{
                "custom_id": "jane1000", "invoice_id": "jane1000",
                "amount": {"currency_code": "EUR", "value": value, "breakdown": {
                    "item_total": {"currency_code": "EUR", "value": item_total},
                    "shipping": {"currency_code": "EUR", "value": shipping}}},
                "items": [{"name": name, "quantity": qty,
                           "unit_amount": {"currency_code": "EUR", "value": price}}
                          for name, price, qty in items]}],
            "payment_source": {"paypal": {"experience_context": {
                "return_url": "https://shop.example/cart.cgi?sc_action=pay_return",
                "cancel_url": "https://shop.example/cart.cgi?sc_action=pay_cancel"}}},
        }
        headers = {"Content-Type": "application/json"}
        if request_id:
            headers["PayPal-Request-Id"] = request_id
        status, _, answer = self.call("POST", "/v2/checkout/orders", json.dumps(order).encode(),
                                      headers=headers, auth=token or self.paypal_token())
        return status, json.loads(answer)

    def test_paypal_token_order_approval_and_capture(self):
        status, _, _ = self.call("POST", "/v1/oauth2/token", b"grant_type=client_credentials",
                                 auth="Basic " + base64.b64encode(b"client:wrong").decode())
        self.assertEqual(status, 401)
        token = self.paypal_token()
        status, order = self.paypal_order(token=token, request_id="order-jane1000")
        self.assertEqual((status, order["status"]), (201, "PAYER_ACTION_REQUIRED"))
        self.assertEqual(self.paypal_order(token=token, request_id="order-jane1000")[1]["id"],
                         order["id"])
        self.assertEqual(self.paypal_order(value="1.00", shipping="0.00", items=(
            ("Tea", "1.00", "1"),), token=token, request_id="order-jane1000")[0], 422)
        capture = f"/v2/checkout/orders/{order['id']}/capture"
        headers = {"Content-Type": "application/json", "PayPal-Request-Id": "capture-jane1000"}
        self.assertEqual(self.call("POST", capture, b"", headers=headers, auth=token)[0], 422)
        [approve] = [link["href"] for link in order["links"] if link["rel"] == "payer-action"]
        status, headers_back, _ = self.choose(order, "pay")
        self.assertEqual(status, 303)
        self.assertEqual(headers_back["Location"], "https://shop.example/cart.cgi?sc_action="
                         f"pay_return&token={order['id']}&PayerID=STANDINPAYER")
        self.assertEqual(approve, f"{self.base}/pay/{order['id']}")
        status, _, answer = self.call("POST", capture, b"", headers=headers, auth=token)
        captured = json.loads(answer)
        self.assertEqual((status, captured["status"]), (201, "COMPLETED"))
        retried = json.loads(self.call("POST", capture, b"", headers=headers, auth=token)[2])
        self.assertEqual(retried, captured)
        self.assertEqual([json.loads(b)["event_type"] for b in self.received("paypal")],
                         ["CHECKOUT.ORDER.APPROVED", "PAYMENT.CAPTURE.COMPLETED"])
        self.assertEqual(self.call("GET", f"/v2/checkout/orders/{order['id']}", auth="Bearer x")[0],
                         401)

    def test_paypal_amounts_must_add_up(self):
        self.assertEqual(self.paypal_order(value="30.00")[1]["name"], "AMOUNT_MISMATCH")
        self.assertEqual(self.paypal_order(items=(("Green tea", "12.00", "2"),),
                                           item_total="25.00")[1]["name"], "ITEM_TOTAL_MISMATCH")

    # --- Mollie ------------------------------------------------------------------------------

    def mollie_payment(self, key="test_mollie", idempotency_key=None, value="29.50"):
        body = json.dumps({"amount": {"currency": "EUR", "value": value},
                           "description": "Order jane1000",
                           "redirectUrl": "https://shop.example/cart.cgi?sc_action=pay_return",
                           "cancelUrl": "https://shop.example/cart.cgi?sc_action=pay_cancel",
                           "webhookUrl": self.hook + "&p=mollie",
                           "metadata": {"order_no": "jane1000"}}).encode()
        headers = {"Content-Type": "application/json"}
        if idempotency_key:
            headers["Idempotency-Key"] = idempotency_key
        status, _, answer = self.call("POST", "/v2/payments", body, headers=headers,
                                      auth="Bearer " + key)
        return status, json.loads(answer)

    def test_mollie_payment_and_webhook_with_the_id_only(self):
        self.assertEqual(self.mollie_payment(key="test_other")[0], 401)
        status, payment = self.mollie_payment(idempotency_key="order-jane1000")
        self.assertEqual((status, payment["status"]), (201, "open"))
        self.assertEqual(self.mollie_payment(idempotency_key="order-jane1000")[1]["id"],
                         payment["id"])
        self.assertEqual(self.mollie_payment(idempotency_key="order-jane1000", value="1.00")[0],
                         422)
        self.assertEqual(payment["_links"]["checkout"]["href"], f"{self.base}/pay/{payment['id']}")
        cases = [("pay", "paid", "pay_return"), ("decline", "failed", "pay_return"),
                 ("cancel", "canceled", "pay_cancel"), ("later", "pending", "pay_return")]
        for choice, state, action in cases:
            with self.subTest(choice=choice):
                self.receiver.received.clear()
                _, payment = self.mollie_payment()
                status, headers, _ = self.choose(payment, choice)
                self.assertEqual((status, headers["Location"]),
                                 (303, f"https://shop.example/cart.cgi?sc_action={action}"))
                self.assertEqual(self.received("mollie"), [f"id={payment['id']}".encode()])
                _, _, answer = self.call("GET", f"/v2/payments/{payment['id']}",
                                         auth="Bearer test_mollie")
                self.assertEqual(json.loads(answer)["status"], state)
        self.control("settle", id=payment["id"], outcome="succeeded")
        _, _, answer = self.call("GET", f"/v2/payments/{payment['id']}", auth="Bearer test_mollie")
        self.assertEqual(json.loads(answer)["status"], "paid")


if __name__ == "__main__":
    unittest.main()
